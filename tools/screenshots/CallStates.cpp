#include "IslandRoom.h"

#include "calendar/CallSessionMonitor.h"
#include "shell/kit/IslandTheme.h"

namespace screenshots {

namespace {

class CallStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        const QColor meetGreen = QColor::fromRgbF(0.0f, 0.51f, 0.18f);
        return {
            {"call-zoom", [this] { openCall(zoomCall()); }, IslandPresentation::expanded(IslandActivity::meeting),
             cardShowsColours({IslandTheme::systemRed(), QColor::fromRgbF(1.0f, 0.23f, 0.21f)}, 40)},
            {"call-meet", [this] { openCall(meetCall()); }, IslandPresentation::expanded(IslandActivity::meeting),
             cardShowsColours({meetGreen}, 200)},
            {"call-compact", [this] { callBeside(); }, IslandPresentation::compact(),
             accessoryShows({IslandTheme::systemRed(), meetGreen})},
            {"incoming-call", [this] { model.incomingCalls().show("Ada Byron King", "from iPhone"); },
             IslandPresentation::expanded(IslandActivity::call),
             cardShowsColours({QColor::fromRgbF(1.0f, 0.24f, 0.21f), QColor::fromRgbF(0.18f, 0.84f, 0.31f)}, 200)},
        };
    }

private:
    // A Zoom call twelve minutes in, the microphone open and the camera on.
    CallSessionMonitor::Session zoomCall() const
    {
        CallSessionMonitor::Session call;
        call.provider = CallSessionMonitor::Provider::zoom();
        call.title = "Weekly platform sync";
        call.startedAt = scheduler.clock().wallNow().addSecs(-754);
        call.micMuted = false;
        call.cameraOn = true;
        call.participants = 6;
        return call;
    }
    // A Meet call in the browser, alone in it for an hour.
    CallSessionMonitor::Session meetCall() const
    {
        CallSessionMonitor::Session call;
        call.provider = CallSessionMonitor::Provider::googleMeet("com.google.Chrome");
        call.title = "Hiring debrief";
        call.startedAt = scheduler.clock().wallNow().addSecs(-3725);
        call.participants = 1;
        return call;
    }
    void openCall(const CallSessionMonitor::Session& call) const
    {
        model.services().callMonitor().setActive(call);
        model.select(IslandActivity::meeting);
    }
    // A Meet call a minute and a half in, the microphone open, beside the notch.
    void callBeside() const
    {
        CallSessionMonitor::Session call;
        call.provider = CallSessionMonitor::Provider::googleMeet("com.google.Chrome");
        call.startedAt = scheduler.clock().wallNow().addSecs(-95);
        call.micMuted = false;
        model.services().callMonitor().setActive(call);
        model.closeExpanded();
        pointAway();
        model.refreshCompactAccessory();
    }
};

}  // namespace

std::unique_ptr<IslandRoom> callStates(const IslandRig& rig) { return std::make_unique<CallStates>(rig); }

}  // namespace screenshots
