#include "shell/kit/FrameTicker.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

// The frames of one scheduler: one repeating timer while any of its tickers ticks, stepping
// them in the order they joined.
class FrameTicker::Frames {
public:
    static void join(FrameTicker& ticker)
    {
        std::shared_ptr<Frames>& frames = all()[&ticker.scheduler_];
        if (!frames) frames = std::make_shared<Frames>(ticker.scheduler_);
        frames->tickers_.push_back(&ticker);
        // (Its timer is gone only if its scheduler went with tickers still ticking, and another
        // took its place.)
        if (!frames->tick_.isActive())
            frames->tick_ = frames->scheduler_.every(frameInterval, [f = frames.get()] { f->step(); });
    }

    static void leave(FrameTicker& ticker)
    {
        const auto found = all().find(&ticker.scheduler_);
        if (found == all().end()) return;
        std::vector<FrameTicker*>& tickers = found->second->tickers_;
        tickers.erase(std::remove(tickers.begin(), tickers.end(), &ticker), tickers.end());
        if (tickers.empty()) all().erase(found);  // its timer goes with it
    }

    explicit Frames(Scheduler& scheduler)
        : scheduler_(scheduler)
    {
    }

private:
    static std::unordered_map<const Scheduler*, std::shared_ptr<Frames>>& all()
    {
        static std::unordered_map<const Scheduler*, std::shared_ptr<Frames>> frames;
        return frames;
    }

    void step()
    {
        // Stepping may stop tickers, this timer included, and start others, which join from
        // the next frame.
        const std::shared_ptr<Frames> keep = all().at(&scheduler_);
        const std::vector<FrameTicker*> stepping = tickers_;
        for (FrameTicker* ticker : stepping) {
            if (std::find(tickers_.begin(), tickers_.end(), ticker) != tickers_.end()) ticker->sharedFrame();
        }
    }

    Scheduler& scheduler_;
    std::vector<FrameTicker*> tickers_;
    TaskHandle tick_;
};

FrameTicker::FrameTicker(Scheduler& scheduler, std::function<bool(double)> step)
    : scheduler_(scheduler)
    , step_(std::move(step))
{
}

FrameTicker::~FrameTicker() { stop(); }

void FrameTicker::start()
{
    if (ticking_) return;
    ticking_ = true;
    // The first frame comes at the next turn, already one frame on, as a display shows a change
    // at its next refresh: waiting a whole interval for it would put every change on screen a
    // frame late.
    lastFrame_ = scheduler_.now() - frameInterval;
    firstFrame_ = scheduler_.after(0, [this] { frame(); });
    Frames::join(*this);
}

void FrameTicker::stop()
{
    if (!ticking_) return;
    ticking_ = false;
    firstFrame_.cancel();
    Frames::leave(*this);
}

void FrameTicker::sharedFrame()
{
    // Just after its own first frame, a ticker waits for the next.
    if (firstFrame_.isActive() || scheduler_.now() - lastFrame_ < frameInterval / 2) return;
    frame();
}

void FrameTicker::frame()
{
    const double now = scheduler_.now();
    const double elapsed = now - lastFrame_;
    lastFrame_ = now;
    if (!step_(elapsed)) stop();
}
