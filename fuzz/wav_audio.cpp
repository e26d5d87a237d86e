// WAV files fed to dictation in place of the microphone: any bytes. A file is either refused
// with a reason or gives whole 16-bit samples taken from inside it, within the size limit.
#include "FuzzInput.h"

#include "dictation/WavAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file = fuzz::bytes(data, size);
    const WavAudio audio = WavAudio::read(file, 16000, 4096);
    if (audio.error.isEmpty()) {
        LUMEVA_FUZZ_CHECK(audio.samples.size() % 2 == 0);
        LUMEVA_FUZZ_CHECK(audio.samples.size() <= 4096);
        LUMEVA_FUZZ_CHECK(file.contains(audio.samples));
    } else {
        LUMEVA_FUZZ_CHECK(audio.samples.isEmpty());
    }
    return 0;
}
