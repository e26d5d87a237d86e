#pragma once

// The mail providers of the session's address book server. Its client library loads every one of
// them (about a megabyte of code and its tables) the first time the process makes a source, for
// the mail accounts' settings; the island reads contacts and never runs them. The mail library reads its list of
// providers once, from the folder a variable names, the first time it is asked.
namespace MailProviders {

// At start, before the process has other threads and after everything else the app sets in its
// environment: names an empty folder of the app's own in the variable. Nothing is loaded here.
// A folder the user pointed the library at themselves is left to them.
void keepOut();
// Once the server's client library is loaded and before its first source: the mail library
// reads its list from the empty folder, once and for good, and the variable goes again.
void readEmptyList();
// Takes the variable back where no source was asked for yet, so that the programs the app
// starts (a mail client among them) never see it; a source asked for later loads the providers.
void takeBack();

}  // namespace MailProviders
