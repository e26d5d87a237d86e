// A Meet call read and pressed in its page through the accessibility bus: the rules on trees
// shaped as Chromium and Firefox show a call page, the call monitor driven by them, and a local
// page with Meet's labels in Debian's Chromium.
#include "calendar/CallSessionMonitor.h"
#include "platform/fakes/FakeWindowList.h"
#include "platform/fakes/FakeWindowKeystrokes.h"
#include "calendar/MeetPage.h"

#include "foundation/VirtualScheduler.h"
#include "platform/fakes/FakeAccessibleApps.h"
#include "platform/WindowKeystrokes.h"
#include "platform/WindowList.h"
#include "platform/BrowserWindowTree.h"
#include "support/AccessibleBrowser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTest>

namespace {

using Role = AccessibleNode::Role;
using ControlKind = CallSessionMonitor::ControlKind;

AccessibleNode element(Role role, QString name, unsigned states = AccessibleNode::showing, QStringList actions = {},
                       QString ref = {}, std::vector<AccessibleNode> children = {})
{
    AccessibleNode n;
    n.role = role;
    n.name = std::move(name);
    n.states = states;
    n.actions = std::move(actions);
    n.ref = std::move(ref);
    n.children = std::move(children);
    return n;
}

// A call page as Chromium shows it: aria-pressed buttons are toggle buttons ("check" or
// "uncheck"), the people count a child of its button. Firefox's differ as noted.
AccessibleNode callWindow(bool micMuted, bool cameraOff, bool inCall = true, bool firefox = false)
{
    const unsigned toggle = AccessibleNode::showing;
    const QStringList press = firefox ? QStringList{"press"} : QStringList{"press"};
    const QStringList check = firefox ? QStringList{"press"} : QStringList{"check"};
    std::vector<AccessibleNode> controls{
        element(Role::toggleButton, micMuted ? "Turn on microphone (ctrl + d)" : "Turn off microphone (ctrl + d)",
                toggle | (micMuted ? AccessibleNode::pressed : 0u), check, "p|/mic"),
        element(Role::toggleButton, cameraOff ? "Turn on camera (ctrl + e)" : "Turn off camera (ctrl + e)",
                toggle | (cameraOff ? AccessibleNode::pressed : 0u), check, "p|/cam"),
        element(Role::pushButton, "Present now", AccessibleNode::showing, press, "p|/present"),
    };
    AccessibleNode people = element(Role::pushButton, "Show everyone", AccessibleNode::showing, press, "p|/people");
    if (firefox) {
        people.text = "People 3";
    } else {
        people.children.push_back(element(Role::staticText, "3"));
    }
    controls.push_back(people);
    if (inCall) controls.push_back(element(Role::pushButton, "Leave call", AccessibleNode::showing, press, "p|/leave"));
    AccessibleNode page = element(Role::documentWeb, "Meet - abc-defg-hij", AccessibleNode::showing, {}, "p|/doc",
                                  {element(Role::section, {}, AccessibleNode::showing, {}, {}, std::move(controls))});
    page.text = "https://meet.google.com/abc-defg-hij";
    // The browser's own controls never count, whatever their names.
    return element(
        Role::frame, "Meet - abc-defg-hij - Chromium", AccessibleNode::active | AccessibleNode::showing, {}, {},
        {element(Role::pageTabList, {}, AccessibleNode::showing, {}, {},
                 {element(Role::pageTab, "Meet - abc-defg-hij", AccessibleNode::showing | AccessibleNode::selected,
                          {"doDefault"}, "t|/call")}),
         element(Role::pushButton, "Leave call", AccessibleNode::showing, {"press"}, "b|/fake"),
         element(Role::toggleButton, "Turn on microphone", AccessibleNode::showing, {"press"}, "b|/mic"), page});
}

}  // namespace

TEST(MeetPageRules, ReadsTheCallsStateAndButtonsFromThePageOnly)
{
    const MeetPage chromium = MeetPage::from(callWindow(false, true));
    EXPECT_TRUE(chromium.inCall());
    EXPECT_EQ(chromium.micMuted, false);
    EXPECT_EQ(chromium.cameraOn, false);
    EXPECT_FALSE(chromium.sharing);
    EXPECT_EQ(chromium.participants, 3);
    EXPECT_EQ(chromium.mic, (MeetPage::Control{"p|/mic", "check"}));
    EXPECT_EQ(chromium.leave, (MeetPage::Control{"p|/leave", "press"}));
    EXPECT_EQ(chromium.present, (MeetPage::Control{"p|/present", "press"}));
    EXPECT_FALSE(chromium.stopPresenting);

    const MeetPage firefox = MeetPage::from(callWindow(true, false, true, true));
    EXPECT_EQ(firefox.micMuted, true);
    EXPECT_EQ(firefox.cameraOn, true);
    EXPECT_EQ(firefox.participants, 3);  // from the button's text

    // Out of the call (or no page at all), nothing of the browser's own is taken for it.
    const MeetPage left = MeetPage::from(callWindow(false, false, false));
    EXPECT_FALSE(left.inCall());
    AccessibleNode noPage = callWindow(false, false);
    noPage.children.pop_back();
    EXPECT_FALSE(MeetPage::from(noPage).inCall());
    EXPECT_FALSE(MeetPage::from(noPage).mic);

    // Presenting: the stop button and the banner.
    AccessibleNode presenting = callWindow(false, false);
    presenting.children.back().children[0].children[2].name = "Stop presenting";
    const MeetPage sharing = MeetPage::from(presenting);
    EXPECT_TRUE(sharing.sharing);
    EXPECT_EQ(sharing.stopPresenting, (MeetPage::Control{"p|/present", "press"}));

    EXPECT_EQ(MeetPage::firstCount("People 12"), 12);
    EXPECT_EQ(MeetPage::firstCount("99999999999999999999"), 999999999);  // at most nine digits
    EXPECT_FALSE(MeetPage::firstCount("Show everyone"));
}

namespace {

class MeetPageMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apps.reads[700] = {AccessibleRead::Outcome::read, callWindow(false, true)};
        apps.onPerform = [this](const QString& ref, const QString&) {
            if (ref == "p|/mic") apps.reads[700].window = callWindow(true, true);
            if (ref == "p|/leave") apps.reads[700].window = callWindow(true, true, false);
            return true;
        };
        monitor.setWindowList(&windows);
        monitor.setKeystrokes(&keystrokes);
        monitor.setAccessibleApps(&apps);
        monitor.micHot = [] { return true; };
        monitor.start();
        window = windows.open("Chromium", "Meet - abc-defg-hij - Chromium", 700);
        QCoreApplication::processEvents();
    }
    // Runs the looks due within `seconds`, answering every read as it comes.
    void advance(double seconds)
    {
        for (double step = 0; step < seconds; step += 0.05) {
            scheduler.advance(0.05);
            QCoreApplication::processEvents();
        }
    }

    VirtualScheduler scheduler;
    FakeWindowList windows;
    FakeWindowKeystrokes keystrokes;
    FakeAccessibleApps apps;
    CallSessionMonitor monitor{scheduler};
    std::uint32_t window = 0;
};

}  // namespace

TEST_F(MeetPageMonitorTest, TheCallCardShowsThePageAndItsButtonsArePressedThere)
{
    ASSERT_TRUE(monitor.active());
    EXPECT_EQ(monitor.active()->provider.bundleID, "org.chromium.Chromium");
    ASSERT_FALSE(apps.requests.isEmpty());
    EXPECT_TRUE(apps.requests.back().withDocuments);
    EXPECT_EQ(apps.requests.back().windowTitle, "Meet - abc-defg-hij - Chromium");
    EXPECT_EQ(monitor.active()->micMuted, false);
    EXPECT_EQ(monitor.active()->cameraOn, false);
    EXPECT_EQ(monitor.active()->participants, 3);
    EXPECT_TRUE(CallSessionMonitor::canControl(*monitor.active(), ControlKind::leave));
    EXPECT_TRUE(CallSessionMonitor::canControl(*monitor.active(), ControlKind::share));

    monitor.toggleMute();
    EXPECT_EQ(monitor.active()->micMuted, true);  // flipped at once
    QCoreApplication::processEvents();
    ASSERT_EQ(apps.performed.size(), 1);
    EXPECT_EQ(apps.performed[0], (QPair<QString, QString>{"p|/mic", "check"}));
    advance(0.3);  // the first look after the press reads the page again
    EXPECT_EQ(monitor.active()->micMuted, true);
    EXPECT_FALSE(keystrokes.pending());  // no shortcut went

    // Leave presses the page's button; the page then shows no call and the session ends.
    monitor.leave();
    QCoreApplication::processEvents();
    EXPECT_EQ(apps.performed.back(), (QPair<QString, QString>{"p|/leave", "press"}));
    advance(3.5);
    EXPECT_FALSE(monitor.active());
}

TEST_F(MeetPageMonitorTest, AnUnreadablePageFallsBackToTheShortcuts)
{
    apps.reads[700] = {AccessibleRead::Outcome::unreadable, std::nullopt};
    advance(2.1);
    ASSERT_TRUE(monitor.active());
    EXPECT_FALSE(monitor.active()->pageControls);
    EXPECT_FALSE(CallSessionMonitor::canControl(*monitor.active(), ControlKind::leave));
    const int presses = int(apps.performed.size());
    monitor.toggleMute();
    ASSERT_TRUE(keystrokes.pending());
    EXPECT_EQ(keystrokes.pending()->keys, QList<Keystroke>{Keystroke::controlPlus('d')});
    EXPECT_EQ(apps.performed.size(), presses);
}

namespace {

// Meet's host played on 127.0.0.1 over TLS (a certificate of its own, made here), answering every
// path with one page; a browser reaches it through a resolver rule and takes its certificate.
class LocalMeetHost {
public:
    explicit LocalMeetHost(const QByteArray& page)
    {
        if (!dir_.isValid()) return;
        QFile file(dir_.filePath("page.html"));
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size()) return;
        file.close();
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=meet.google.com",
                       "-keyout", dir_.filePath("key.pem"), "-out", dir_.filePath("cert.pem")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return;
        const QString script = QStringLiteral(R"py(
import http.server, ssl, sys
page = open(sys.argv[1], 'rb').read()
class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(page)))
        self.end_headers()
        self.wfile.write(page)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Page)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[2], sys.argv[3])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)py");
        server_.start("/usr/bin/python3",
                      {"-c", script, dir_.filePath("page.html"), dir_.filePath("cert.pem"), dir_.filePath("key.pem")});
        if (!server_.waitForStarted() || !server_.waitForReadyRead(30000)) return;
        port_ = server_.readLine().trimmed().toInt();
    }
    ~LocalMeetHost()
    {
        server_.kill();
        server_.waitForFinished(5000);
    }
    bool isRunning() const { return port_ > 0; }
    // The browser's switches that send Meet's host here.
    QStringList browserArguments() const
    {
        return {QStringLiteral("--host-resolver-rules=MAP meet.google.com 127.0.0.1:%1").arg(port_),
                QStringLiteral("--ignore-certificate-errors")};
    }

private:
    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
};

// The real reader, counting the reads it answered, so a test waits for the answer of each look.
class AnsweredReads final : public AccessibleApps {
public:
    explicit AnsweredReads(AccessibleApps& apps)
        : apps_(apps)
    {
    }
    bool isAvailable() const override { return apps_.isAvailable(); }
    void readFrontWindow(const ReadRequest& request, QObject* context, ReadDone done) override
    {
        apps_.readFrontWindow(request, context, [this, done = std::move(done)](const AccessibleRead& read) {
            ++answered;
            if (done) done(read);
        });
    }
    void perform(const QString& ref, const QString& action, QObject* context, Done done) override
    {
        apps_.perform(ref, action, context, std::move(done));
    }
    void follow(qint64 processID) override { apps_.follow(processID); }

    int answered = 0;

private:
    AccessibleApps& apps_;
};

const QByteArray kMeetLikePage = R"html(<!doctype html><title>Meet - abc-defg-hij</title>
<button id=mic aria-label="Turn off microphone (ctrl + d)" aria-pressed="false">mic</button>
<button id=cam aria-label="Turn on camera (ctrl + e)" aria-pressed="true">cam</button>
<button aria-label="Present now">present</button>
<button aria-label="Show everyone">People 3</button>
<button id=leave aria-label="Leave call">leave</button>
<script>
mic.onclick = () => {
  const muted = mic.getAttribute('aria-pressed') !== 'true';
  mic.setAttribute('aria-pressed', String(muted));
  mic.setAttribute('aria-label', (muted ? 'Turn on' : 'Turn off') + ' microphone (ctrl + d)');
};
leave.onclick = () => { document.body.innerHTML = '<p>You left the meeting</p>'; };
</script>)html";

const QString kMeetAddress = QStringLiteral("https://meet.google.com/abc-defg-hij");

// A Meet-like page at a Meet-shaped address in Debian's Chromium, beside a tab of another page,
// watched by the call monitor over the accessibility bus. Each look is one scheduler step, and
// waits for its read's answer.
class MeetCallOnChromium {
public:
    MeetCallOnChromium()
        : host_(kMeetLikePage)
        , chromium_({{"docs.html", "<!doctype html><title>Docs</title><p>docs"}}, AccessibleBrowser::Program::chromium,
                    host_.browserArguments() + QStringList{kMeetAddress})
    {
        if (!host_.isRunning() || !chromium_.isRunning()) return;
        apps_ = AccessibleApps::create();
        reads_.emplace(*apps_);
        monitor_.setWindowList(&windows_);
        monitor_.setKeystrokes(&keystrokes_);
        monitor_.setAccessibleApps(&*reads_);
        monitor_.micHot = [] { return true; };
    }
    ~MeetCallOnChromium() { monitor_.setAccessibleApps(nullptr); }

    QString error() const
    {
        if (!host_.isRunning()) return QStringLiteral("no local Meet host (openssl and python3 make it)");
        return chromium_.error();
    }
    CallSessionMonitor& monitor() { return monitor_; }
    AccessibleApps& apps() { return *apps_; }
    qint64 processID() const { return chromium_.processID(); }
    // The browser's window as the window list shows it, titled as its tab in front.
    void showWindow(const QString& title)
    {
        if (window_) {
            windows_.retitle(window_, title);
        } else {
            window_ = windows_.open("Chromium", title, qint32(chromium_.processID()));
        }
    }
    // One look of the monitor's: the poll's step, and the answer of what it read.
    void look()
    {
        const int before = reads_->answered;
        scheduler_.advance(CallSessionMonitor::kPollSeconds);
        (void)QTest::qWaitFor([&] { return reads_->answered > before; }, 5000);
        QCoreApplication::processEvents();
    }
    // Looks until `done` holds, at most `ms` of real time.
    bool lookUntil(const std::function<bool()>& done, int ms)
    {
        return QTest::qWaitFor(
            [&] {
                look();
                return done();
            },
            ms);
    }

private:
    LocalMeetHost host_;
    AccessibleBrowser chromium_;
    std::unique_ptr<AccessibleApps> apps_;
    std::optional<AnsweredReads> reads_;
    VirtualScheduler scheduler_;
    FakeWindowList windows_;
    FakeWindowKeystrokes keystrokes_;
    CallSessionMonitor monitor_{scheduler_};
    std::uint32_t window_ = 0;
};

// The tab `title` of Chromium's window (the first that starts so), and its button named `name`
// (its own action, or the tab's when `name` is empty), pressed.
// Presses the tab whose title starts with `title` (or its control named `name`). A browser
// that has just opened or switched a tab may not show it in its tree yet: the tree is read
// again until the tab is there, within 20 s.
bool pressTab(AccessibleApps& apps, qint64 processID, const QString& title, const QString& name = {})
{
    QObject context;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        std::optional<AccessibleRead> read;
        apps.readFrontWindow({processID, QString(), false}, &context, [&](const AccessibleRead& r) { read = r; });
        if (!QTest::qWaitFor([&] { return read.has_value(); }, 10000)) return false;
        const AccessibleNode* strip = read->ok() ? BrowserWindowTree::tabStrip(*read->window) : nullptr;
        const std::vector<const AccessibleNode*> tabs =
            strip ? BrowserWindowTree::tabsOf(*strip) : std::vector<const AccessibleNode*>{};
        for (const AccessibleNode* tab : tabs) {
            if (!tab->name.startsWith(title)) continue;
            const AccessibleNode* target = name.isEmpty() ? tab : tab->find([&](const AccessibleNode& n) {
                return n.name == name && !n.actions.isEmpty();
            });
            if (!target || target->actions.isEmpty()) break;
            std::optional<bool> pressed;
            apps.perform(target->ref, target->actions.constFirst(), &context, [&](bool ok) { pressed = ok; });
            return QTest::qWaitFor([&] { return pressed.has_value(); }, 10000) && *pressed;
        }
        QTest::qWait(250);  // the browser's tree catches up with its window
    }
    return false;
}

}  // namespace

// The monitor finds the call at its address, reads and presses the page's own buttons, and
// leaves through the page.
TEST(MeetPageOnChromium, TogglesTheMicrophoneAndLeavesThroughThePage)
{
    MeetCallOnChromium call;
    if (!call.error().isEmpty()) GTEST_SKIP() << call.error().toStdString();
    CallSessionMonitor& monitor = call.monitor();
    monitor.start();
    // The window's title changes as the browser loads the page: every change is a look.
    ASSERT_TRUE(call.lookUntil(
        [&] {
            call.showWindow(QStringLiteral("Meet - abc-defg-hij - Chromium"));
            QCoreApplication::processEvents();
            return monitor.active() && monitor.active()->pageControls;
        },
        60000))
        << "no call found at " << kMeetAddress.toStdString();
    EXPECT_EQ(monitor.active()->micMuted, false);
    EXPECT_EQ(monitor.active()->cameraOn, false);
    EXPECT_EQ(monitor.active()->participants, 3);

    monitor.toggleMute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.controlInFlight(); }, 5000));
    EXPECT_TRUE(call.lookUntil(
        [&] { return monitor.active() && monitor.active()->micMuted == true && monitor.active()->pageControls; },
        10000));

    monitor.leave();
    EXPECT_TRUE(call.lookUntil([&] { return !monitor.active(); }, 15000)) << "the page still shows the call";
}

// The call's tab behind another for two minutes stays a call; it ends when its tab closes.
TEST(MeetPageOnChromium, ACallBehindAnotherTabStaysUntilItsTabCloses)
{
    MeetCallOnChromium call;
    if (!call.error().isEmpty()) GTEST_SKIP() << call.error().toStdString();
    CallSessionMonitor& monitor = call.monitor();
    monitor.start();
    ASSERT_TRUE(call.lookUntil(
        [&] {
            call.showWindow(QStringLiteral("Meet - abc-defg-hij - Chromium"));
            QCoreApplication::processEvents();
            return monitor.active() && monitor.active()->pageControls;
        },
        60000))
        << "no call found at " << kMeetAddress.toStdString();

    ASSERT_TRUE(pressTab(call.apps(), call.processID(), QStringLiteral("Docs")));
    call.showWindow(QStringLiteral("Docs - Chromium"));
    EXPECT_TRUE(call.lookUntil([&] { return monitor.active() && !monitor.active()->pageControls; }, 15000));
    for (int i = 0; i < 60; ++i) call.look();  // two minutes of looks
    ASSERT_TRUE(monitor.active()) << "the call behind was dropped";
    EXPECT_EQ(monitor.active()->micMuted, false) << "what the page showed last stays";

    // Its tab closed (its own close button): the call ends.
    ASSERT_TRUE(pressTab(call.apps(), call.processID(), QStringLiteral("Meet"), QStringLiteral("Close")));
    EXPECT_TRUE(call.lookUntil([&] { return !monitor.active(); }, 15000)) << "the call outlived its tab";
}
