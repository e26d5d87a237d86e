#pragma once

// The mail providers of the session's calendar and address book server. Its client library
// loads every one of them (about a megabyte of code and its tables) the first time the process
// makes a source, for the mail accounts' settings; the island reads calendars and contacts and
// never runs them.
namespace MailProviders {

// Has the library take its list of providers from an empty folder, once and for good, so that
// no source the process makes later loads one. Called at start, before the process has other
// threads: the variable that points the library there is set and taken back at once, and the
// programs the app starts (a mail client among them) never see it. A folder the user pointed
// the library at themselves is left to them.
void keepOut();

}  // namespace MailProviders
