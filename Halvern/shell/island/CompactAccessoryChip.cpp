#include "shell/island/CompactAccessoryChip.h"

#include "calendar/CallSessionMonitor.h"
#include "core/AppModel.h"
#include "dictation/TranscriptionService.h"
#include "shell/island/CompactFlanks.h"
#include "shell/island/ModelFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "skins/FrontmostAppMonitor.h"

namespace {

constexpr double kChipFontSize = 11;

AccessoryChip chip(QString symbol, QColor color, QString label)
{
    return {std::move(symbol), color, std::move(label), color};
}

}  // namespace

std::optional<AccessoryChip> accessoryChip(CompactAccessory accessory, AppModel& model)
{
    switch (accessory) {
    case CompactAccessory::none:
    case CompactAccessory::media:
    case CompactAccessory::calendarEvent:
    case CompactAccessory::timer:
    case CompactAccessory::privacy:
    case CompactAccessory::capsLock:
    case CompactAccessory::dnd:
    case CompactAccessory::download:
    case CompactAccessory::notifications:
    case CompactAccessory::locked:
    case CompactAccessory::updateAvailable:
    case CompactAccessory::upload:
    case CompactAccessory::tray: return std::nullopt;
    case CompactAccessory::call: {
        const auto session = model.services().callMonitor().active();
        if (!session) return std::nullopt;
        return AccessoryChip{QStringLiteral("phone.fill"), IslandTheme::systemGreen(),
                             session->title.value_or(QStringLiteral("Call")), IslandTheme::primary()};
    }
    case CompactAccessory::transcribe:
        if (model.services().transcription().isListening()) {
            return chip(QStringLiteral("mic.fill"), IslandTheme::systemRed(), QStringLiteral("Listening"));
        }
        return chip(QStringLiteral("mic.fill"), IslandTheme::white(0.85), QStringLiteral("Dictation"));
    case CompactAccessory::skin: {
        const auto app = model.activeSkinApp();
        if (!app) return std::nullopt;
        return AccessoryChip{QStringLiteral("macwindow"), IslandTheme::white(0.85), app->name, IslandTheme::white(0.9)};
    }
    case CompactAccessory::agent: {
        const auto app = model.agents().backgroundApp();
        if (!app) return std::nullopt;
        return AccessoryChip{QStringLiteral("sparkles"), IslandTheme::accent(), app->name, IslandTheme::white(0.9)};
    }
    }
    return std::nullopt;
}

CompactAccessoryChip::CompactAccessoryChip(AppModel& model, CompactAccessory accessory, double notchGapWidth,
                                           QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , ledger_(new ModelFlanks(model, this))
    , accessory_(accessory)
    , notchGapWidth_(notchGapWidth)
{
    followSources();
    refresh();
}

void CompactAccessoryChip::followSources()
{
    const auto on = [this](auto* sender, auto signal) {
        connect(sender, signal, this, &CompactAccessoryChip::refresh);
    };
    switch (accessory_) {
    case CompactAccessory::call: on(&model_.services().callMonitor(), &CallSessionMonitor::activeChanged); break;
    case CompactAccessory::transcribe:
        on(&model_.services().transcription(), &TranscriptionService::isListeningChanged);
        break;
    case CompactAccessory::skin:
    case CompactAccessory::agent:
        on(&model_.services().frontmostApp(), &FrontmostAppMonitor::appChanged);
        on(&model_.services().frontmostApp(), &FrontmostAppMonitor::runningAgentChanged);
        break;
    default: break;  // accessories with views of their own
    }
}

void CompactAccessoryChip::refresh()
{
    const std::optional<AccessoryChip> next = accessoryChip(accessory_, model_);
    if (next == chip_) return;
    const bool appears = next && !chip_;
    const bool goes = !next && chip_;
    chip_ = next;

    if (goes) {
        delete flanks_;
        flanks_ = nullptr;
        symbol_ = label_ = nullptr;
        return;
    }
    if (appears) {
        symbol_ = new IslandLabel(chip_->symbol, {}, {kChipFontSize, QFont::DemiBold, chip_->symbolColor});
        label_ = new IslandLabel({}, chip_->label, {kChipFontSize, QFont::DemiBold, chip_->labelColor});
        flanks_ = new CompactFlanks(*ledger_, FlankKey::accessory(accessory_), notchGapWidth_, symbol_, label_, this);
        flanks_->setGeometry(rect());
        flanks_->show();
        return;
    }
    // The labels ask the flanks to measure again when their width changes.
    symbol_->setSymbol(chip_->symbol);
    symbol_->setColor(chip_->symbolColor);
    label_->setText(chip_->label);
    label_->setColor(chip_->labelColor);
}

void CompactAccessoryChip::resizeEvent(QResizeEvent*)
{
    if (flanks_) flanks_->setGeometry(rect());
}
