/*
 * Ties the language record to the download support of ServerDataObjectOf, so only the address and
 * the form are supplied here.
 */
#pragma once
#include "data/server/LanguagesData.h"
#include "data/server/ServerDataObjectOf.h"

// The language list; downloaded and held.
class Languages : public Ombrix::ServerUtilities::ServerDataObjectOf<LanguagesData> {
    SKARVO_TYPE(Languages, Ombrix::ServerUtilities::ServerDataObjectOf<LanguagesData>)

public:
    using Data = LanguagesData;

    std::string url() const override;
    Ombrix::ServerUtilities::WWWFormPlus GetWWWForm() override;
};
