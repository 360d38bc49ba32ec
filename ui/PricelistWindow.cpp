/*
 * Builds the bill with EmailBuilder, turns its lines into copied rows and hands the basket to the
 * dealer's shop. Opening the window runs Setup, which drops the old rows, computes a new overview
 * and fills rows, total and buttons from it. The LED counts are static state in
 * SkarvoProductOverview, so the plus and minus methods change that state first and then redraw a
 * row and the total. The LED rows are found by position: driver second from last, fader last. Shop
 * failures, and the outcome of saving a quote or model, are told in popups.
 */
#include "ui/PricelistWindow.h"

#include <nlohmann/json.hpp>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "data/server/Dealer.h"
#include "data/server/Extensions.h"
#include "data/server/Pricelist.h"
#include "data/server/WWWFormPlus.h"
#include "data/text/DVar.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Browser.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"
#include "ui/EmailBuilder.h"
#include "ui/GenericPopup.h"
#include "ui/LazyProductPicture.h"
#include "ui/PricelistItemTemplate.h"
#include "ui/ProductInspector.h"

SKARVO_DEFINE_TYPE(PricelistWindow)

namespace {
constexpr const char* kDriverInfo = "Husk driver på hvert skab med LED (1 per 6 led)";

std::string Text(const char* key, const char* fallback) {
    return DVar::GetString(key, fallback);
}

// The colon and the trailing space are added here, so a translation holds the bare word: the
// fallback "Vnr" gives "[b]Vnr:[/b] ".
std::string Bold(const char* key, const char* fallback) {
    return "[b]" + Text(key, fallback) + ":[/b] ";
}
}  // namespace

// Returned by reference so that the application can assign a writer. The local static is created
// on the first call, so even code that runs during static initialisation can set it. While it is
// empty, Setup hides the quote button and SaveQuote does nothing.
PricelistWindow::QuoteWriter& PricelistWindow::quoteWriter() {
    static QuoteWriter writer;
    return writer;
}

PricelistWindow::ModelWriter& PricelistWindow::modelWriter() {
    static ModelWriter writer;
    return writer;
}

PricelistWindow* PricelistWindow::instance() {
    return ClassInstance<PricelistWindow>::get();
}

// Works without a window too: with no instance, or one that has no list, the asset store of the
// current world is asked, and without a world the result is null. Callers must check for null.
const Pricelist* PricelistWindow::Prices() {
    if (PricelistWindow* window = instance())
        if (const Pricelist* list = window->pricelist.get()) return list;
    World* world = World::CurrentOrNull();
    return world ? world->assets().LoadAs<Pricelist>("ui/data/pricelist.json") : nullptr;
}

void PricelistWindow::Awake() {
    ClassInstance<PricelistWindow>::Set(this);
}

void PricelistWindow::OnDestroy() {
    ClassInstance<PricelistWindow>::Forget(this);
}

SkarvoProduct* PricelistWindow::DriverProduct() const {
    return driver ? driver.get() : CatalogueServices::FindProduct("LED_DRIVER");
}

SkarvoProduct* PricelistWindow::FaderProduct() const {
    return fader ? fader.get() : CatalogueServices::FindProduct("LED_FADER");
}

// The bill is rebuilt on every opening, so changes made in the room since the last one are picked
// up.
void PricelistWindow::Open() {
    WindowBase::Open();
    Setup();
}

// A row may already be gone, hence the null check. Live rows are hidden before Destroy, so they
// are out of sight at once, whenever the destruction itself is carried out.
void PricelistWindow::Clear() {
    for (auto& row : _items)
        if (PricelistItemTemplate* r = row.get()) {
            r->gameObject()->SetActive(false);
            Destroy(r->gameObject());
        }
    _items.clear();
}

// With name "Skab", number 123, sap 456, count 2 and no translations this gives three lines:
// "Skab", "[b]Vnr:[/b] 123 / 456" and "[b]Antal:[/b] 2". An empty sap drops the slash along with
// it.
std::string PricelistWindow::RowText(const std::string& name, const std::string& varenr, const std::string& sap,
                                     int32_t count) {
    std::string text = name + "\n" + Bold("PRICELIST_VNR", "Vnr") + varenr;
    if (!sap.empty()) text += " / " + sap;
    text += "\n" + Bold("PRICELIST_COUNT", "Antal") + std::to_string(count);
    return text;
}

// A count of 3 at 100 with total 300 reads as "3 x 100 = 300", each amount put through the
// pattern; a count of 1 or less shows the total alone. The total is taken as given and not worked
// out from the other two, so the caller must keep them consistent.
std::string PricelistWindow::PriceText(int32_t count, int32_t singlePrice, int32_t total, const std::string& pattern) {
    if (count > 1)
        return std::to_string(count) + " x " + EmailBuilder::FormatPrice(singlePrice, pattern) + " = " +
               EmailBuilder::FormatPrice(total, pattern);
    return EmailBuilder::FormatPrice(total, pattern);
}

// The order matters: old rows go first, the overview must exist before rows, total and basket are
// read from it, and the grid is laid out once all rows are in. Calling it again starts over from
// an empty list.
void PricelistWindow::Setup() {
    Clear();
    _overview = EmailBuilder::BuildBill(pricelist.get(), DriverProduct(), FaderProduct());
    const std::string pattern = Valuta();
    PricelistItemTemplate* patternRow = rowTemplate.get();
    // Under the grid that lays them out (the scroll view's content).
    Transform* parent =
        grid ? grid->transform()
             : (scrollView ? scrollView->transform() : (patternRow ? patternRow->transform()->parent() : nullptr));
    for (const auto& line : _overview->products) {
        // Without a row template no rows are made, but the total, the basket and the buttons below
        // are still brought up to date.
        if (!patternRow) break;
        auto* row = static_cast<PricelistItemTemplate*>(patternRow->CreateCopy(parent));
        row->gameObject()->name = line.id;
        // An item number without a price entry keeps its row and count; only the name is replaced
        // by the "n/a" text and sap is left empty.
        const PricelistData::Product* entry = pricelist ? pricelist->GetPriceProduct(line.id) : nullptr;
        if (UILabel* l = row->label.get())
            l->SetText(RowText(entry ? entry->name : "n/a - varenr not found in pricelist", line.id,
                               entry ? entry->sap : std::string(), line.count));
        // The first product in the room stands for the whole line: its icon, its material and the
        // target of a press come from it. A line without references has none of these.
        SkarvoProduct* first = line.references.empty() ? nullptr : line.references.front().get();
        if (UITexture* t = row->texture.get()) {
            // The product's picture in the material it has in the room; made after the window is
            // up, so opening never waits on a render.
            SkarvoProduct* templ = first ? CatalogueServices::FindProduct(first->GetKey()) : nullptr;
            // A product the catalogue doesn't know gets no picture component, and the row's
            // texture stays as the template has it.
            if (templ) {
                auto* picture = row->gameObject()->AddComponent<LazyProductPicture>();
                picture->product = templ;
                picture->material = first->GetHMaterial();
                picture->texture = t;
            }
        }
        // The copy brings the template's sprite with it, so a line without an icon has to switch
        // it off or it would show the template's.
        if (UISprite* s = row->sprite.get()) {
            if (first && first->icon.atlas) {
                s->atlas = first->icon.atlas;
                s->spriteName = first->icon.spriteName;
                s->SetEnabled(true);
            } else {
                s->SetEnabled(false);
            }
        }
        if (UILabel* p = row->priceLabel.get())
            p->SetText(PriceText(line.count, line.singlePrice, line.totalPrice(), pattern));
        if (UIButton* b = row->button.get()) {
            // A press on the row shows that product in the room, in the inspector.
            Ref<SkarvoProduct> shown = first;
            // The press can come long after the row was made. The handler therefore holds a Ref
            // and checks that the product still exists and is active, and that there is an
            // inspector to open.
            b->SetOnClick([shown] {
                ProductInspector* inspector = ProductInspector::instance();
                if (SkarvoProduct* p = shown.get(); inspector && p && p->gameObject()->activeInHierarchy())
                    inspector->Open(p);
            });
        }
        // Kept in the order of the bill's lines, which UpdateDriverRow and UpdateFaderRow depend
        // on.
        _items.push_back(row);
    }
    UpdateTotal();
    // These two rows were filled like the others in the loop; here their texts and prices are
    // overwritten and their controls switched on. This relies on the bill ending with the driver
    // line followed by the fader line.
    if (_overview->hasDrivers()) {
        UpdateDriverRow();
        UpdateFaderRow();
    }
    if (UIGrid* g = grid.get()) g->Reposition();
    magentoProducts = MagentoProducts(*_overview);
    const Dealer* dealer = Dealer::loaded();
    // Either address is enough to count as a shop, and exactly one of the two send buttons is
    // shown. No loaded dealer means the normal one.
    const bool shop = dealer && (!dealer->data.magentoUrl.empty() || !dealer->data.magentoPost.empty());
    if (GameObject* b = sendButtonMagento.get()) b->SetActive(shop);
    if (GameObject* b = sendButtonNormal.get()) b->SetActive(!shop);
    if (GameObject* b = quoteButton.get()) b->SetActive(static_cast<bool>(quoteWriter()));
    if (GameObject* b = modelButton.get()) b->SetActive(static_cast<bool>(modelWriter()));
    if (UIScrollView* view = scrollView.get()) {
        view->ResetPosition();
        view->SetDragAmount(0, 0);
    }
}

void PricelistWindow::UpdateTotal() {
    if (UILabel* total = totalPriceLabel.get())
        total->SetText(Text("PRICELIST_TOTAL", "Total: ") +
                       EmailBuilder::FormatPrice(_overview ? _overview->GetTotalPrice() : 0, Valuta()));
}

// Shared by both LED rows; isDriver picks the product, the bill line, the controls and the count.
// The label carries no count, since the amount label beside the controls shows it. A missing bill
// line gives a price of 0.
void PricelistWindow::LedRow(PricelistItemTemplate* row, bool isDriver) {
    SkarvoProduct* product = isDriver ? DriverProduct() : FaderProduct();
    SkarvoProductOverview::Line* line =
        isDriver ? SkarvoProductOverview::driverProduct() : SkarvoProductOverview::faderProduct();
    if (!row || !product) return;
    if (GameObject* controls = (isDriver ? row->driverControls : row->faderControls).get()) controls->SetActive(true);
    const std::string info = isDriver ? Text("DRIVERINFO", kDriverInfo) : Text("FADERINFO", "En fader pr driver");
    if (UILabel* l = row->label.get())
        l->SetText(product->key.Value() + "\n" + info + "\n" + Bold("PRICELIST_VNR", "Vnr") + product->GetVarenr());
    if (UILabel* p = row->priceLabel.get())
        p->SetText(EmailBuilder::FormatPrice(line ? line->totalPrice() : 0, Valuta()));
    const int32_t count =
        isDriver ? SkarvoProductOverview::driverCountOffset() : SkarvoProductOverview::faderCountOffset();
    if (UILabel* amount = (isDriver ? row->driverAmount : row->faderAmount).get())
        amount->SetText(std::to_string(count));
    // Each plus or minus press ends here by way of its row update, which is what keeps the total
    // in step with the LED lines.
    if (_overview) UpdateTotal();
}

void PricelistWindow::UpdateDriverRow() {
    // With five rows the driver is at index 3 and the fader at index 4. Fewer than two rows cannot
    // hold the pair, and the subtraction would wrap around on an unsigned size.
    if (_items.size() >= 2) LedRow(_items[_items.size() - 2].get(), true);
}

void PricelistWindow::UpdateFaderRow() {
    if (!_items.empty()) LedRow(_items.back().get(), false);
}

void PricelistWindow::AddDriver() {
    SkarvoProductOverview::SetDriverCountOffset(SkarvoProductOverview::driverCountOffset() + 1);
    // The count is read back after setting, so the line gets the value the overview actually
    // holds. It must be stored before the row update, which prices the row from the line.
    if (auto* line = SkarvoProductOverview::driverProduct()) line->count = SkarvoProductOverview::driverCountOffset();
    UpdateDriverRow();
}

void PricelistWindow::SubtractDriver() {
    SkarvoProductOverview::SetDriverCountOffset(SkarvoProductOverview::driverCountOffset() - 1);
    auto* line = SkarvoProductOverview::driverProduct();
    if (line) line->count = SkarvoProductOverview::driverCountOffset();
    auto* faderLine = SkarvoProductOverview::faderProduct();
    // Takes a fader away when the drivers drop below the faders. With 3 of each, the driver line
    // goes to 2, 2 < 3 holds, and SubtractFader brings the faders down by one as well. With 3
    // drivers and 2 faders, 2 < 2 fails and the faders stay.
    if (line && faderLine && line->count < faderLine->count) SubtractFader();
    UpdateDriverRow();
}

void PricelistWindow::AddFader() {
    SkarvoProductOverview::SetFaderCountOffset(SkarvoProductOverview::faderCountOffset() + 1);
    if (auto* line = SkarvoProductOverview::faderProduct()) line->count = SkarvoProductOverview::faderCountOffset();
    UpdateFaderRow();
}

void PricelistWindow::SubtractFader() {
    SkarvoProductOverview::SetFaderCountOffset(SkarvoProductOverview::faderCountOffset() - 1);
    if (auto* line = SkarvoProductOverview::faderProduct()) line->count = SkarvoProductOverview::faderCountOffset();
    UpdateFaderRow();
}

// Chooses the route by what the dealer has. With both addresses the basket is posted and the shop
// page opened afterwards. With one missing, the desktop opens the shop address with the basket
// appended or else offers the text to copy, while a web page opens that address in a new tab or,
// lacking it, passes the basket to the host page's own function.
void PricelistWindow::OpenMagentoShop() {
    const Dealer* dealer = Dealer::loaded();
    if (!dealer) return;
    const std::string csv = magentoProducts.SerializeToCSV();
    const std::string& url = dealer->data.magentoUrl;
    const std::string& post = dealer->data.magentoPost;
    if (post.empty() || url.empty()) {
        if (!HostPage::HasPage()) {
            // On the desktop: the shop in the system browser, or the basket to copy.
            if (!url.empty() && Browser::Open(url + csv)) return;
            OfferBasketText(csv);
            return;
        }
        if (url.empty()) {
            HostPage::CallFunction("OpenMagento", csv);
        } else {
            // The address comes from the service: written as a script string, never as script.
            HostPage::RunScript("window.open(" + nlohmann::json(url + csv).dump() + ", \"_blank\")");
        }
        return;
    }
    Ombrix::ServerUtilities::WWWFormPlus form;
    form.AddField("products", csv);
    // The answer may arrive after the window is gone, so the callbacks go through a Ref and check
    // it. The shop address is copied as well, because `url` is only a reference into the dealer's
    // data.
    Ref<PricelistWindow> self(this);
    std::string open = url;
    Ombrix::ServerUtilities::Extensions::Request(
        &form, post,
        [self](const std::string& error) {
            Log::Warning("The shop did not take the basket: " + error);
            if (PricelistWindow* w = self.get()) w->BasketNotTaken();
        },
        [self, open] {
            // Reached only once the post has succeeded, so a failure from here on concerns the
            // page and not the basket; hence a different popup from the one for a refused post.
            if (Browser::Open(open)) return;
            Log::Warning("Could not open the shop address in the browser");
            if (PricelistWindow* w = self.get()) w->ShopNotOpened(open);
        });
}

void PricelistWindow::BasketNotTaken() {
    GenericPopup* popup = GenericPopup::instance();
    if (!popup) return;
    Ref<PricelistWindow> self(this);
    popup->ShowPopup(Text("PRICELIST_BASKET_FAILED_TITLE", "The basket was not sent"),
                     Text("PRICELIST_BASKET_FAILED",
                          "The shop could not take the basket, so nothing was added to it. Check the connection and "
                          "try again, or send the list by e-mail."),
                     Text("POPUP_CANCEL", "Cancel"), Text("PRICELIST_BASKET_RETRY", "Try again"), [self] {
                         // Trying again runs the whole hand-off anew, including reading the dealer
                         // and writing out the basket.
                         if (PricelistWindow* w = self.get()) w->OpenMagentoShop();
                     });
}

void PricelistWindow::ShopNotOpened(const std::string& address) {
    GenericPopup* popup = GenericPopup::instance();
    if (!popup) return;
    std::string text = Text("PRICELIST_SHOP_NOT_OPENED",
                            "The basket is with the shop, but its page could not be opened. Open # in your browser.");
    // The '#' in the text marks where the address goes. A translation that lost the mark still
    // shows the address, appended after a space.
    const size_t at = text.find('#');
    text = at == std::string::npos ? text + " " + address : text.replace(at, 1, address);
    popup->ShowPopup(Text("PRICELIST_SHOP", "Add to basket"), text, Text("POPUP_OK", "Ok"), nullptr);
}

void PricelistWindow::OfferBasketText(const std::string& csv) {
    GenericPopup* popup = GenericPopup::instance();
    if (!popup) return;
    // The handler captures the text by value, because the popup's button is pressed after this
    // call has returned.
    popup->ShowPopup(Text("PRICELIST_BASKET_TITLE", "Basket"), csv, Text("POPUP_CANCEL", "Cancel"),
                     Text("PRICELIST_COPY_BASKET", "Copy"), [csv] { Clipboard::SetText(csv); });
}

void PricelistWindow::SaveQuote() {
    // Calling an empty std::function throws, so the method checks for itself and doesn't count on
    // the button being hidden.
    if (!quoteWriter()) return;
    std::string path, error;
    const bool saved = quoteWriter()(*this, path, error);
    if (saved)
        Log::Info("Quote saved to " + path);
    else
        Log::Error("Quote not saved: " + error);
    GenericPopup* popup = GenericPopup::instance();
    if (!popup) return;
    // The user gets general advice on failure while the writer's own reason goes to the log. Only
    // the success text has a place for the path.
    std::string text = saved ? Text("PRICELIST_QUOTE_SAVED", "The quote was saved as #")
                             : Text("PRICELIST_QUOTE_FAILED",
                                    "The quote could not be saved. Check that your documents folder can be "
                                    "written to and try again.");
    if (saved) {
        const size_t at = text.find('#');
        text = at == std::string::npos ? text + " " + path : text.replace(at, 1, path);
    }
    popup->ShowPopup(Text("PRICELIST_QUOTE", "Save quote (PDF)"), text, Text("POPUP_OK", "Ok"), nullptr);
}

void PricelistWindow::SaveModel() {
    if (!modelWriter()) return;
    std::string where, error;
    const bool saved = modelWriter()(where, error);
    if (saved)
        Log::Info("3D model saved to " + where);
    else
        Log::Error("3D model not saved: " + error);
    GenericPopup* popup = GenericPopup::instance();
    if (!popup) return;
    // Unlike the quote, both texts carry a '#', so a failure shows the writer's reason to the user
    // as well as in the log.
    std::string text = saved ? Text("PRICELIST_MODEL_SAVED", "The 3D model was saved as #")
                             : Text("PRICELIST_MODEL_FAILED", "The 3D model could not be saved: #");
    const size_t at = text.find('#');
    const std::string& detail = saved ? where : error;
    text = at == std::string::npos ? text + " " + detail : text.replace(at, 1, detail);
    popup->ShowPopup(Text("PRICELIST_MODEL", "3D model"), text, Text("POPUP_OK", "Ok"), nullptr);
}

void PricelistWindow::CopyBasket() {
    Clipboard::SetText(magentoProducts.SerializeToCSV());
}

void PricelistWindow::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("pricelist", pricelist);
    r.Field("scrollView", scrollView);
    r.Field("grid", grid);
    // Authored under the name "template", which is a reserved word in C++ and cannot name the
    // member.
    r.Field("template", rowTemplate);
    r.Field("totalPriceLabel", totalPriceLabel);
    r.Field("driver", driver);
    r.Field("fader", fader);
    r.Field("sendButtonNormal", sendButtonNormal);
    r.Field("sendButtonMagento", sendButtonMagento);
    r.Field("quoteButton", quoteButton);
    r.Field("modelButton", modelButton);
    r.Method("Setup", &PricelistWindow::Setup);
    r.Method("AddDriver", &PricelistWindow::AddDriver);
    r.Method("SubtractDriver", &PricelistWindow::SubtractDriver);
    r.Method("AddFader", &PricelistWindow::AddFader);
    r.Method("SubtractFader", &PricelistWindow::SubtractFader);
    r.Method("OpenMagentoShop", &PricelistWindow::OpenMagentoShop);
    r.Method("CopyBasket", &PricelistWindow::CopyBasket);
    r.Method("SaveQuote", &PricelistWindow::SaveQuote);
    r.Method("SaveModel", &PricelistWindow::SaveModel);
}
