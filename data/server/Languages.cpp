/*
 * Names the endpoint and the signed form for the language list; no further fields are added.
 */
#include "data/server/Languages.h"

#include "data/server/ServerConfig.h"
#include "data/server/SignedForm.h"

using namespace Ombrix::ServerUtilities;

SKARVO_DEFINE_TYPE(Languages)

std::string Languages::url() const { return ServerConfig::Endpoint("/app/getLanguages.aspx"); }

WWWFormPlus Languages::GetWWWForm() { return SignedForm::WithGuid(); }
