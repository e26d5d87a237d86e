#pragma once

#include "settings/PageLooks.h"
#include "updates/UpdateService.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The About page: identity and version, the update row, the latest releases, links, reset.
namespace aboutpage {

// "1.2 (345)", "1.2" without a build number, "dev" without a version.
QString versionText(const QString& version, const QString& build);

// The update row. "You're up to date" is said only after a check succeeded; before the first
// answer, or when no check got through, the row says it couldn't check and offers the check.
// A build without an update service says so, and offers nothing to check.
struct UpdateRow {
    enum class Action { check, install };
    StatusRowLook look;
    Action action = Action::check;
    friend bool operator==(const UpdateRow&, const UpdateRow&) = default;
};
UpdateRow updateRow(const std::optional<UpdateService::Info>& available, UpdateService::Phase phase,
                    bool checkedSuccessfully, const QString& serviceHost, bool hasService);

// At most the three newest releases.
QList<UpdateService::Release> shownReleases(const QList<UpdateService::Release>& releases);

// Where the links point, from the build's settings; an empty one has no row.
struct LinkSettings {
    QString website;       // the web service's base URL, https
    QString profile;       // the maker's social-media profile page, https
    QString supportEmail;  // an address
};
// The build's own.
LinkSettings buildLinkSettings();

struct LinkRow {
    QString title;
    QString detail;
    QUrl url;
    bool divider = true;
    friend bool operator==(const LinkRow&, const LinkRow&) = default;
};
// "Website", "Follow along", "Support", "What is new", in that order, each only when its
// setting gives an https address (or, for support, a plain e-mail address); the last row shown
// has no divider.
QList<LinkRow> linkRows(const LinkSettings& links);
// The host of the web service's address, empty when it is not https.
QString serviceHost(const QString& website);

}  // namespace aboutpage
