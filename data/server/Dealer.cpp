/*
 * Holds the dealer record in use and answers series lookups on it. The first Dealer loaded
 * registers itself as the shared instance, and its address must be set before Download, because
 * the request form sends it. A download ends by fetching the record's pictures.
 */
#include "data/server/Dealer.h"

#include "data/server/ServerConfig.h"
#include "data/server/SignedForm.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/World.h"
#include "platform/system/Culture.h"
#include "platform/system/Log.h"

using namespace Ombrix::ServerUtilities;

SKARVO_DEFINE_TYPE(Dealer)

Dealer* Dealer::instance() {
    Dealer* dealer = ClassInstance<Dealer>::get();
    if (!dealer) Log::Info("Dealer hasn't been initialized yet");
    return dealer;
}

Dealer* Dealer::loaded() {
    return ClassInstance<Dealer>::get();
}

void Dealer::OnLoaded() {
    // A later dealer returns here, so neither the shared instance nor the address already set on
    // it changes.
    if (ClassInstance<Dealer>::get()) return;
    ClassInstance<Dealer>::Set(this);
    _email.clear();
    Log::Info("<color=lightblue>Dealer initialized</color>", this);
}

std::string Dealer::url() const {
    return ServerConfig::Endpoint("/app/getDealer.aspx");
}

WWWFormPlus Dealer::GetWWWForm() {
    WWWFormPlus form;
    // The date is taken once and used for both fields; two calls around midnight could give a
    // token that doesn't match tokenID.
    std::string date = Culture::LongDateNow();
    form.AddField("tokenID", date);
    form.AddField("dealerEmail", email());
    form.AddField("token", SignedForm::Token(date));
    return form;
}

void Dealer::Download(FailCallback onFail, SuccessCallback onSuccess, ProgressCallback onProgress) {
    ServerDataObjectOf<DealerData>::Download(
        std::move(onFail),
        [this, onSuccess] {
            // onSuccess travels with the picture chain, and a failed picture does not reach
            // onFail.
            data.DownloadTexture(onSuccess);
        },
        std::move(onProgress));
}

const Dealer::Data::Series* Dealer::GetSeriesByID(int32_t serieId) const {
    for (const auto& s : data.series)
        if (s.serieID == serieId) return &s;
    return nullptr;
}

const Dealer::Data::Series* Dealer::GetSeriesByProductKey(const std::string& productKey) const {
    for (const auto& s : data.series)
        for (const auto& c : s.categories)
            for (const auto& p : c.products)
                if (p.key == productKey) return &s;
    return nullptr;
}

void Dealer::Reflect(Reflector& r) {
    ServerDataObjectOf<DealerData>::Reflect(r);
    r.Field("dealerOverride", dealerOverride);
}
