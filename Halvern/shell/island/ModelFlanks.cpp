#include "shell/island/ModelFlanks.h"

#include "core/AppModel.h"

ModelFlanks::ModelFlanks(AppModel& model, QObject* parent)
    : FlankLedger(parent)
    , model_(model)
{
    connect(&model_, &AppModel::measuredFlanksChanged, this, &FlankLedger::changed);
}

void ModelFlanks::report(const FlankKey& key, double left, double right) { model_.reportFlankWidths(key, left, right); }

const std::unordered_map<FlankKey, FlankPair>& ModelFlanks::measured() const { return model_.measuredFlanks(); }
