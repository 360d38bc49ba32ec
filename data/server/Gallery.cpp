/*
 * Names the endpoint and the signed form with which the gallery's scenes are requested.
 */
#include "data/server/Gallery.h"

#include "data/server/Dealer.h"
#include "data/server/ServerConfig.h"
#include "data/server/SignedForm.h"

using namespace Ombrix::ServerUtilities;

SKARVO_DEFINE_TYPE(Gallery)

std::string Gallery::url() const { return ServerConfig::Endpoint("/app/getSceneGallery.aspx"); }

WWWFormPlus Gallery::GetWWWForm() {
    WWWFormPlus form = SignedForm::WithGuid();
    Dealer* dealer = Dealer::instance();
    // The field is sent even without a dealer, then with an empty value.
    form.AddField("dealer", dealer ? dealer->email() : std::string());
    return form;
}
