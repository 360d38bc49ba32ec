#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/DVarString.h"
#include "data/server/MagentoProducts.h"
#include "platform/scene/Ref.h"
#include "ui/WindowBase.h"

class GameObject;
class Pricelist;
class PricelistItemTemplate;
class SkarvoProduct;
class SkarvoProductOverview;
class UIGrid;
class UILabel;
class UIScrollView;

// The priced bill of the room: one row per item number, the total, and the
// adjustable LED driver and fader rows. Hands the basket to the dealer's shop.
class PricelistWindow : public WindowBase {
    SKARVO_TYPE(PricelistWindow, WindowBase)

public:
    Ref<Pricelist> pricelist;
    Ref<UIScrollView> scrollView;
    Ref<UIGrid> grid;
    Ref<PricelistItemTemplate> rowTemplate;
    Ref<UILabel> totalPriceLabel;
    Ref<SkarvoProduct> driver;
    Ref<SkarvoProduct> fader;
    Ref<GameObject> sendButtonNormal;
    Ref<GameObject> sendButtonMagento;
    MagentoProducts magentoProducts;
    // Shown while a quote writer is set.
    Ref<GameObject> quoteButton;

    // Writes the printable quote of the bill shown and names the file in
    // `path`; false with the reason. The desktop app sets it.
    using QuoteWriter = std::function<bool(PricelistWindow& window, std::string& path, std::string& error)>;
    static QuoteWriter& quoteWriter();
    // Shown while a model writer is set.
    Ref<GameObject> modelButton;
    // Writes the room as a 3D model (a file on the desktop, a download in the
    // page) and names where it went in `where`; false with the reason.
    using ModelWriter = std::function<bool(std::string& where, std::string& error)>;
    static ModelWriter& modelWriter();

    static PricelistWindow* instance();
    // The prices in use: the window's list, else the one downloaded at start-up; null before either.
    static const Pricelist* Prices();

    void Open() override;
    void Setup();
    virtual void Clear();

    void AddDriver();
    void SubtractDriver();
    void AddFader();
    void SubtractFader();
    void OpenMagentoShop();
    // Puts the basket text on the clipboard (the desktop's hand-off without a shop).
    void CopyBasket();
    // A popup showing the basket text with a button that copies it.
    void OfferBasketText(const std::string& csv);
    // The quote button: writes the quote and tells where it went, or that it failed.
    void SaveQuote();
    // The 3D model button: writes the model and tells where it went, or that it failed.
    void SaveModel();
    // Said when the shop's submission address did not take the basket; offers to try again.
    void BasketNotTaken();
    // Said when the shop took the basket but its page did not open.
    void ShopNotOpened(const std::string& address);

    const std::vector<Ref<PricelistItemTemplate>>& items() const { return _items; }
    SkarvoProductOverview* overview() const { return _overview.get(); }
    // The driver product: the authored one, or the catalogue's.
    SkarvoProduct* DriverProduct() const;
    SkarvoProduct* FaderProduct() const;
    // The row texts, as laid out.
    static std::string RowText(const std::string& name, const std::string& varenr, const std::string& sap,
                               int32_t count);
    static std::string PriceText(int32_t count, int32_t singlePrice, int32_t total, const std::string& valuta);

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void UpdateDriverRow();
    void UpdateFaderRow();
    void UpdateTotal();
    void LedRow(PricelistItemTemplate* row, bool isDriver);
    std::string Valuta() const { return valuta.Value(); }

    std::unique_ptr<SkarvoProductOverview> _overview;
    std::vector<Ref<PricelistItemTemplate>> _items;
    DVarString valuta{"VALUTA", "#,-"};
};
