#pragma once

// The mail providers of the session's calendar and address book server. Its client library
// loads every one of them (about a megabyte of code and its tables) the first time the process
// makes a source, for the mail accounts' settings; the island reads calendars and contacts and
// never runs them. For that first load the library is pointed at an empty folder, and the
// variable that does it is taken back as soon as the first registry is made, so that the
// programs the app starts (a mail client among them) find the session's own providers.
namespace MailProviders {

// Before making a source registry: keeps the providers out of the first one the process makes,
// unless the user pointed the library somewhere themselves.
void keepOutOfFirstRegistry();
// Once a registry is made, or failed: the environment as it was.
void takeBack();

}  // namespace MailProviders
