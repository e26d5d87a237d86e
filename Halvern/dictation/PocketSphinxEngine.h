#pragma once

#include "dictation/SpeechEngine.h"

#include <QString>

// PocketSphinx with the models installed on this computer: each folder below the model root
// named after a language ("en-us") is one locale ("en-US"), installed by definition, so a run
// never downloads anything. A folder holds the acoustic model (a folder with "mdef"), a
// language model ("*.lm.bin" or "*.lm") and a pronouncing dictionary ("*.dict"); without them
// the recogniser has no audio format to offer.
class PocketSphinxEngine final : public SpeechEngine {
public:
    static constexpr const char* kDefaultModelRoot = "/usr/share/pocketsphinx/model";
    static constexpr int kSampleRate = 16000;

    explicit PocketSphinxEngine(QString modelRoot = QString::fromLatin1(kDefaultModelRoot));

    // "en-us" → "en-US", "de" → "de"; an empty text for a folder name that is no language tag.
    static QString localeOfFolder(const QString& folderName);

    QStringList supportedLocales() const override;
    QStringList installedLocales() const override { return supportedLocales(); }
    bool needsModelInstall(const QString&) const override { return false; }
    void installModel(const QString& locale, Installed done) override;
    std::unique_ptr<SpeechTranscriber> makeTranscriber(const QString& locale) override;
    // Its decoder takes a fixed dictionary and language model.
    bool takesWordHints() const override { return false; }

private:
    QString modelRoot_;
};
