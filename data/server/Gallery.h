#pragma once
#include "data/server/GalleryData.h"
#include "data/server/ServerDataObjectOf.h"

// The saved scenes the gallery offers for the dealer in use.
class Gallery : public Ombrix::ServerUtilities::ServerDataObjectOf<GalleryData> {
    SKARVO_TYPE(Gallery, Ombrix::ServerUtilities::ServerDataObjectOf<GalleryData>)

public:
    using Data = GalleryData;

    std::string url() const override;
    // tokenID, token, dealer (the dealer data set's address).
    Ombrix::ServerUtilities::WWWFormPlus GetWWWForm() override;
};
