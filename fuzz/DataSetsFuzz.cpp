// Arbitrary bytes as an answer of the service, read as one of the data sets
// the app downloads (the first byte picks which): countries, languages, the
// dealer, the gallery, a price list, a display-text table, or the envelope
// every answer carries. A record that reads is used the way the app uses it.
// The reader needs a world to read in, as in the app.
#include <cstdint>
#include <string>

#include "data/server/CountriesData.h"
#include "data/server/DealerData.h"
#include "data/server/GalleryData.h"
#include "data/server/JsonRecordReader.h"
#include "data/server/LanguagesData.h"
#include "data/server/PricelistData.h"
#include "data/server/WebResponseMsg.h"
#include "data/text/DVarData.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

using Ombrix::ServerUtilities::JsonRecordReader;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

template <class T>
bool Read(const std::string& text, T& record) {
    std::string error;
    bool ok = JsonRecordReader::Read(text, record, error);
    Check(ok || !error.empty());
    return ok;
}

void Use(const DVarData& texts) {
    for (const DVarData::Variable& v : texts.variables) {
        const DVarData::Variable* found = texts.GetVariable(v.key);
        Check(found != nullptr);
        bool b;
        int32_t i;
        float f;
        Color c;
        found->TryGetBoolValue(b);
        found->TryGetIntValue(i);
        found->TryGetFloatValue(f);
        found->TryGetColorValue(c);
        (void)found->ToString();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = (Log::SetEcho(false), new World());
    (void)world;
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 7) {
        case 0: {
            CountriesData r;
            Read(text, r);
            break;
        }
        case 1: {
            LanguagesData r;
            Read(text, r);
            break;
        }
        case 2: {
            DealerData r;
            if (Read(text, r)) (void)r.MaterialExcludes().size();
            break;
        }
        case 3: {
            GalleryData r;
            if (Read(text, r))
                for (const GalleryData::Scene& s : r.scenes)
                    (void)r.ThumbnailAddress(s);
            break;
        }
        case 4: {
            PricelistData r;
            Read(text, r);
            break;
        }
        case 5: {
            DVarData r;
            if (Read(text, r)) Use(r);
            break;
        }
        default: {
            Ombrix::ServerUtilities::WebResponseMsg r;
            Read(text, r);
            break;
        }
    }
    return 0;
}
