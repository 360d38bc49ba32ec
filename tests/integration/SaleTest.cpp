#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ServiceSession.h"
#include "catalogue/DriverWarning.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "core/Product.h"
#include "data/scene/SceneLoader.h"
#include "data/scene/SerializedScene.h"
#include "data/server/Dealer.h"
#include "data/server/Gallery.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "platform/render/ImageCodec.h"
#include "platform/scene/AssetStore.h"
#include "platform/system/Clipboard.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITexture.h"
#include "support/PdfReader.h"
#include "ui/ButtonTemplate.h"
#include "ui/EmailBuilder.h"
#include "ui/EmailInterface.h"
#include "ui/GallerySelector.h"
#include "ui/GenericPopup.h"
#include "ui/MenuDriver.h"
#include "ui/PricelistItemTemplate.h"
#include "ui/PricelistWindow.h"
#include "ui/ProductInspector.h"
#include "ui/StartupState.h"
#include "ui/WindowBase.h"

namespace {

// A customer in the United Kingdom furnishes a room against the real service
// and takes it to the till: the price list window, the LED rows and the basket.
class SaleTest : public MenuDriver {
protected:
    void SetUp() override {
        if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        SkarvoProductOverview::SetDriverCountOffset(0);
        SkarvoProductOverview::SetFaderCountOffset(0);
    }
    void TearDown() override {
        SkarvoProductOverview::SetDriverCountOffset(0);
        SkarvoProductOverview::SetFaderCountOffset(0);
    }

    // Through the country choice and the splash into the room, with the menus found.
    void EnterRoom() {
        ASSERT_TRUE(StartRoom(true) || StartRoom(false));
        std::string failure;
        ASSERT_TRUE(ServiceSession::WalkIntoRoom(
            world, "United Kingdom", [this](GameObject* go) { Click(go); }, failure))
            << failure;
        ASSERT_TRUE(FindMenus());
    }
    // Floor modules dragged out of the left menu onto the floor.
    void PlaceFloorModules(const std::vector<std::pair<std::string, Vector2>>& where) {
        GameObject* floors = Category("Floor modules");
        ASSERT_NE(floors, nullptr);
        Click(floors);
        Run(0.5f);
        for (const auto& [key, at] : where)
            ASSERT_NE(DragOut(Tile(floors, key), at), nullptr) << key;
    }
    // The seeded price list of the United Kingdom: number to (first two row lines, price).
    static std::map<std::string, std::pair<std::string, int>> Seeded() {
        std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/pricelists/2.json");
        const nlohmann::json list = nlohmann::json::parse(in);
        std::map<std::string, std::pair<std::string, int>> out;
        for (const auto& item : list["items"]) {
            std::string number = item["number"].get<std::string>(), sap = item.value("sap", "");
            out.emplace(number, std::make_pair(item["name"].get<std::string>() + "\n[b]Item no.:[/b] " + number +
                                                   (sap.empty() ? "" : " / " + sap),
                                               item["price"].get<int>()));
        }
        return out;
    }
    // The United Kingdom's currency pattern.
    static std::string Pounds(int price) { return "\u00a3" + std::to_string(price); }
    static std::string Text(UILabel* label) { return label ? label->text() : std::string("(no label)"); }

    ServiceSession service;
    LogCapture log;
};

TEST_F(SaleTest, PriceListRowsDriversAndBasket) {
    EnterRoom();
    SkarvoProduct* floor = nullptr;
    {
        GameObject* floors = Category("Floor modules");
        ASSERT_NE(floors, nullptr);
        Click(floors);
        Run(0.5f);
        floor = DragOut(Tile(floors, "FLOOR_MODULE_70"), {700, 420});
        ASSERT_NE(floor, nullptr);
        SkarvoProduct* second = DragOut(Tile(floors, "FLOOR_MODULE_70"), {460, 420});
        ASSERT_NE(second, nullptr);
    }
    GameObject* walls = Category("Wall modules");
    Click(walls);
    Run(0.5f);
    SkarvoProduct* wall = DragOut(Tile(walls, "WALL_MODULE_70"), {560, 230});
    ASSERT_NE(wall, nullptr);
    // A light under the wall module's top, from its inspector's accessory menu.
    ClickAt(ScreenOf(wall));
    ASSERT_TRUE(inspector->open());
    ShowTab(1);
    GameObject* lights = Category("Lights", inspector->gameObject());
    ASSERT_NE(lights, nullptr);
    Click(lights);
    Run(0.5f);
    ASSERT_NE(DragOut(Tile(lights, "LED_LIGHT_70"), ScreenOfPoint(wall, 30)), nullptr);
    // The first light brings the driver notice, in the country's language.
    Run(0.5f);
    GenericPopup* popup = GenericPopup::instance();
    ASSERT_TRUE(popup && popup->visible());
    EXPECT_EQ(Text(popup->text.get()), DVar::GetString("DRIVERINFO", ""));
    EXPECT_NE(Text(popup->text.get()), DriverWarning::kDriverInfoFallback);
    Click("Popup/Card/Ok");
    EXPECT_FALSE(popup->visible());
    inspector->Close();
    Run(0.5f);

    SaveScreenshot("sale-room");
    Click("RoomButtons/PriceListButton");
    PricelistWindow* window = PricelistWindow::instance();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->open());
    SkarvoProductOverview* bill = window->overview();
    ASSERT_NE(bill, nullptr);
    ASSERT_TRUE(bill->hasDrivers());
    ASSERT_EQ(window->items().size(), bill->products.size());

    // Every row against the seeded list and the bill; the LED rows are the last two.
    const auto seeded = Seeded();
    int total = 0;
    const size_t n = bill->products.size();
    for (size_t i = 0; i + 2 < n; ++i) {
        const auto& line = bill->products[i];
        PricelistItemTemplate* row = window->items()[i].get();
        auto entry = seeded.find(line.id);
        ASSERT_NE(entry, seeded.end()) << line.id;
        EXPECT_EQ(line.singlePrice, entry->second.second) << line.id;
        EXPECT_EQ(Text(row->label.get()), entry->second.first + "\n[b]Quantity:[/b] " + std::to_string(line.count))
            << line.id;
        const std::string single = Pounds(line.singlePrice);
        const std::string sum = Pounds(line.count * line.singlePrice);
        EXPECT_EQ(Text(row->priceLabel.get()),
                  line.count > 1 ? std::to_string(line.count) + " x " + single + " = " + sum : sum);
        EXPECT_FALSE(row->driverControls->activeSelf());
        total += line.count * line.singlePrice;
    }
    EXPECT_NE(Text(window->items()[0]->label.get()).find("[b]"), std::string::npos);
    PricelistItemTemplate* driverRow = window->items()[n - 2].get();
    PricelistItemTemplate* faderRow = window->items()[n - 1].get();
    EXPECT_TRUE(driverRow->driverControls->activeSelf());
    EXPECT_TRUE(faderRow->faderControls->activeSelf());
    EXPECT_EQ(Text(driverRow->driverAmount.get()), "0");

    // Plus and minus through the row's own buttons, within the clamps; the LED rows are scrolled into view.
    window->scrollView->SetDragAmount(0, 1);
    Frames(5);
    auto press = [&](PricelistItemTemplate* row, bool driver, const char* which) {
        Click(Path((driver ? row->driverControls : row->faderControls).get(), which));
    };
    press(faderRow, false, "Plus");  // no driver yet: no fader
    EXPECT_EQ(SkarvoProductOverview::faderCountOffset(), 0);
    press(driverRow, true, "Plus");
    press(driverRow, true, "Plus");
    press(faderRow, false, "Plus");
    press(faderRow, false, "Plus");
    press(faderRow, false, "Plus");  // at the driver count
    EXPECT_EQ(SkarvoProductOverview::driverCountOffset(), 2);
    EXPECT_EQ(SkarvoProductOverview::faderCountOffset(), 2);
    press(driverRow, true, "Minus");  // takes a fader with it
    EXPECT_EQ(SkarvoProductOverview::driverCountOffset(), 1);
    EXPECT_EQ(SkarvoProductOverview::faderCountOffset(), 1);
    EXPECT_EQ(Text(driverRow->driverAmount.get()), "1");
    EXPECT_EQ(Text(faderRow->faderAmount.get()), "1");
    const auto& driverLine = bill->products[n - 2];
    const auto& faderLine = bill->products[n - 1];
    EXPECT_EQ(Text(driverRow->priceLabel.get()), Pounds(seeded.at(driverLine.id).second));
    total += seeded.at(driverLine.id).second + seeded.at(faderLine.id).second;
    EXPECT_EQ(Text(window->totalPriceLabel.get()), "Total: " + Pounds(total));

    // The basket: every line with its count, the LED lines with the chosen ones.
    std::string expected;
    for (size_t i = 0; i < n; ++i) {
        const auto& line = bill->products[i];
        int count = i == n - 2 ? 1 : i == n - 1 ? 1 : line.count;
        expected += (expected.empty() ? "" : ",") + line.id + "," + std::to_string(count);
    }
    window->Setup();  // the basket is made with the rows
    EXPECT_EQ(window->magentoProducts.SerializeToCSV(), expected);
    // The London dealer has a shop; without one the e-mail is the primary action instead.
    EXPECT_FALSE(Find("PricelistWindow/Card/Footer/Normal")->activeSelf());
    EXPECT_TRUE(Find("PricelistWindow/Card/Footer/ShopButtons")->activeSelf());
    SaveScreenshot("pricelist-window");
    Dealer::loaded()->data.magentoUrl.clear();
    Dealer::loaded()->data.magentoPost.clear();
    window->Setup();
    EXPECT_TRUE(Find("PricelistWindow/Card/Footer/Normal")->activeSelf());
    EXPECT_FALSE(Find("PricelistWindow/Card/Footer/ShopButtons")->activeSelf());
    // On the desktop, without a shop address, the basket text is offered to copy.
    window->OpenMagentoShop();
    Frames(15);
    Click("Popup/Card/Ok");
    EXPECT_EQ(Clipboard::text(), expected);
}

// Mails the room through the e-mail window and reads the message the
// service leaves in its outbox with a standard MIME parser, as a mail reader
// shows it: the maker's texts as HTML, the price list's names as text (one
// holding markup), the total under the prices and a link that reopens the room.
TEST_F(SaleTest, MailCarriesTheBillThePictureAndTheStoredRoom) {
    namespace fs = std::filesystem;
    const std::string decoration = " \"Oak\" & <Ash>";
    {
        const fs::path catalogue = folder / "catalogue";
        fs::copy(SKARVO_SOURCE_DIR "/content/catalogue", catalogue, fs::copy_options::recursive);
        std::ifstream in(catalogue / "pricelists" / "2.json");
        nlohmann::json list = nlohmann::json::parse(in);
        in.close();
        for (auto& item : list["items"])
            item["name"] = item["name"].get<std::string>() + decoration;
        std::ofstream(catalogue / "pricelists" / "2.json") << list.dump(1);
        ASSERT_EQ(
            ServiceProcess::RunCommand({"import", "--catalogue", catalogue.string(), "--config", service.configPath()}),
            0);
    }
    EnterRoom();
    ASSERT_NO_FATAL_FAILURE(PlaceFloorModules({{"FLOOR_MODULE_70", {700, 420}}, {"FLOOR_MODULE_35", {460, 420}}}));

    Click("RoomButtons/PriceListButton");
    PricelistWindow* prices = PricelistWindow::instance();
    ASSERT_TRUE(prices && prices->open());
    SkarvoProductOverview* bill = prices->overview();
    std::map<std::string, int> counts;
    for (const auto& line : bill->products)
        counts[line.id] = line.count;
    const int total = bill->GetTotalPrice();
    ASSERT_GT(total, 0);
    Click("PricelistWindow/Card/Footer/ShopButtons/Email");
    EmailInterface* mail = world.FindObjectOfType<EmailInterface>(true);
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(mail->open());
    EXPECT_FALSE(mail->emailWarning->activeSelf());

    // Refused before anything is sent.
    for (const char* bad : {"customer@example.com\r\nBcc: other@example.com", "", "customer@example"}) {
        mail->input->SetValue(bad);
        Click("EmailWindow/Card/Send");
        EXPECT_TRUE(mail->emailWarning->activeSelf()) << bad;
        EXPECT_FALSE(mail->busy()) << bad;
    }

    // As a phone keyboard types it: capitalised, a space after.
    Click("EmailWindow/Card/Input");
    mail->input->SetValue("Customer@Example.com ");
    SaveScreenshot("email-window");
    Click("EmailWindow/Card/Send");
    EXPECT_TRUE(mail->busy());
    EXPECT_FALSE(mail->emailWarning->activeSelf());
    EXPECT_EQ(mail->input->value(), "customer@example.com");
    Click("EmailWindow/Card/Send");   // a second press while the first is under way
    Click("EmailWindow/Card/Close");  // no closing while busy
    EXPECT_TRUE(mail->open());
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return !mail->busy(); }));
    EXPECT_FALSE(mail->open());

    std::vector<fs::path> mails;
    ASSERT_TRUE(ServiceSession::Pump(world, [&] {
        mails.clear();
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(service.outbox(), ec))
            if (e.path().extension() == ".eml") mails.push_back(e.path());
        return !mails.empty();
    }));
    Run(0.5f);
    ASSERT_EQ(mails.size(), 1u);

    const std::string out = (folder / "mail").string();
    const std::string command =
        "python3 '" SKARVO_SOURCE_DIR "/tests/support/read_mail.py' '" + mails[0].string() + "' '" + out + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        printed += buffer;
    ASSERT_EQ(::pclose(pipe), 0);
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < printed.size(); at = end + 1) {
        end = printed.find('\n', at);
        if (end == std::string::npos) end = printed.size();
        lines.push_back(printed.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 4u) << printed;
    const std::string sceneId = lines[0];
    EXPECT_FALSE(sceneId.empty());
    EXPECT_EQ(lines[1], "image/jpeg");
    EXPECT_NE(lines[2].find("customer@example.com"), std::string::npos);
    const nlohmann::json shown = nlohmann::json::parse(lines[3], nullptr, false);
    ASSERT_TRUE(shown.is_object()) << lines[3];

    std::ifstream htmlFile(out + ".html");
    const std::string html((std::istreambuf_iterator<char>(htmlFile)), std::istreambuf_iterator<char>());
    // The maker's opening and closing texts are paragraphs, not text showing tags.
    EXPECT_EQ(html.find("&lt;p&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find(DVar::GetString("EMAIL_PRE_TABLE", "")), std::string::npos) << html;
    EXPECT_NE(html.find(DVar::GetString("EMAIL_POST_TABLE", "")), std::string::npos) << html;
    // A name's markup is shown as the name's text.
    EXPECT_EQ(html.find("<Ash>"), std::string::npos) << html;

    // The table: one row per bill line with its count, name, number and sum,
    // then the total under the sums.
    Pricelist* list = world.assets().LoadAs<Pricelist>("ui/data/pricelist.json");
    const nlohmann::json& rows = shown["rows"];
    ASSERT_EQ(rows.size(), counts.size() + 1) << html;
    std::map<std::string, nlohmann::json> byNumber;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u) << rows[i];
        byNumber[rows[i][2].get<std::string>()] = rows[i];
    }
    for (const auto& [number, count] : counts) {
        const PricelistData::Product* entry = list->GetPriceProduct(number);
        ASSERT_NE(entry, nullptr) << number;
        EXPECT_NE(entry->name.find(decoration), std::string::npos) << entry->name;
        const std::string shownNumber = number + (entry->sap.empty() ? "" : " / " + entry->sap);
        EXPECT_EQ(byNumber[shownNumber], nlohmann::json::array({std::to_string(count), entry->name, shownNumber,
                                                                Pounds(count * entry->price)}))
            << shownNumber;
    }
    EXPECT_EQ(rows.back(), nlohmann::json::array({"", DVar::GetString("EMAIL_TOTAL_PRICE", ""), "", Pounds(total)}));

    // The links open the stored room in the service's page and its model.
    ASSERT_EQ(shown["links"].size(), 2u) << html;
    EXPECT_EQ(shown["links"][0], service.baseAddress() + "/?id=" + sceneId);
    EXPECT_EQ(shown["links"][1], service.baseAddress() + "/models/" + sceneId + ".glb");

    // The picture is the room at 1280 x 720, not an empty frame.
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ImageCodec::DecodeFile(out + ".img", w, h, rgba));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    if (context) {
        double mean = 0, spread = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            mean += rgba[i + 1];
        mean /= rgba.size() / 4.0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            spread += std::abs(rgba[i + 1] - mean);
        EXPECT_GT(spread / (rgba.size() / 4.0), 8.0);
    }

    // The stored scene reopens by the link's id into the same bill.
    const std::string link = shown["links"][0].get<std::string>();
    bool loaded = false;
    std::string error;
    SceneLoader::LoadFromId(
        link.substr(link.rfind("id=") + 3), [&](const std::string& e) { error = e; },
        [&](const SerializedScene&) { loaded = true; });
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return loaded || !error.empty(); }));
    ASSERT_TRUE(loaded) << error;
    Run(0.3f);
    auto reopened = EmailBuilder::BuildBill(list, nullptr, nullptr);
    std::map<std::string, int> again;
    for (const auto& line : reopened->products)
        again[line.id] = line.count;
    EXPECT_EQ(again, counts);
}

// The price list window's quote button writes the room's PDF quote into the
// documents folder and says where: every line with its count and prices, the
// total, the dealer and the room's picture.
TEST_F(SaleTest, QuoteButtonSavesThePricedRoomAsPdf) {
    if (std::string missing = PdfReader::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
    EnterRoom();
    ASSERT_NO_FATAL_FAILURE(PlaceFloorModules(
        {{"FLOOR_MODULE_70", {700, 420}}, {"FLOOR_MODULE_70", {460, 420}}, {"FLOOR_MODULE_35", {580, 420}}}));

    const std::filesystem::path documents = folder / "home" / "Documents";
    std::filesystem::create_directories(documents);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", (folder / "home").c_str(), 1);
    Click("RoomButtons/PriceListButton");
    PricelistWindow* prices = PricelistWindow::instance();
    ASSERT_TRUE(prices && prices->open());
    SaveScreenshot("pricelist-quote-button");
    Click("PricelistWindow/Card/Footer/Quote");
    ::setenv("HOME", home.c_str(), 1);

    std::vector<std::filesystem::path> written;
    for (const auto& e : std::filesystem::directory_iterator(documents))
        written.push_back(e.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".pdf");
    GenericPopup* popup = GenericPopup::instance();
    ASSERT_TRUE(popup && popup->visible());
    EXPECT_NE(Text(popup->text.get()).find(written[0].string()), std::string::npos) << Text(popup->text.get());
    Click("Popup/Card/Ok");

    const std::string text = PdfReader::Text(written[0].string());
    SkarvoProductOverview* bill = prices->overview();
    ASSERT_GE(bill->products.size(), 2u);
    for (const auto& line : bill->products) {
        const std::regex row(line.id + R"(\s+\S.*\s)" + std::to_string(line.count) + R"(\s+)" +
                             Pounds(line.singlePrice) + R"(\s+)" + Pounds(line.totalPrice()) + "\n");
        EXPECT_TRUE(std::regex_search(text, row)) << line.id << "\n" << text;
    }
    EXPECT_NE(text.find("Total: " + Pounds(bill->GetTotalPrice())), std::string::npos) << text;
    EXPECT_NE(text.find(Dealer::loaded()->data.name), std::string::npos) << text;
    if (context) {
        int w = 0, h = 0;
        std::vector<uint8_t> page;
        ASSERT_TRUE(PdfReader::Render(written[0].string(), 1, 40, w, h, page));
        EXPECT_GT(PdfReader::ColouredShare(page), 0.05);
    }
}

// The service gone: the window stays open with the address, says why in
// the country's language and offers to try again, which sends the mail once
// the service is back.
TEST_F(SaleTest, MailFailureSaysWhyAndSendsOnTheNextTry) {
    EnterRoom();
    EmailInterface* mail = world.FindObjectOfType<EmailInterface>(true);
    ASSERT_NE(mail, nullptr);
    mail->Open();
    Frames(15);
    mail->input->SetValue("customer@example.com");
    EXPECT_FALSE(mail->failureText->gameObject()->activeInHierarchy());
    service.Stop();
    Click("EmailWindow/Card/Send");
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return !mail->busy(); }));
    Run(2.0f);  // longer than the success caption stays
    EXPECT_TRUE(mail->open());
    EXPECT_EQ(mail->input->value(), "customer@example.com");
    EXPECT_EQ(mail->sendBtn->text(), DVar::GetString("EMAIL_RETRY", ""));
    EXPECT_TRUE(mail->failureText->gameObject()->activeInHierarchy());
    EXPECT_EQ(mail->failureText->text(), DVar::GetString("EMAIL_FAILED_CONNECTION", ""));
    EXPECT_NE(mail->failureText->text(), "");
    SaveScreenshot("email-failed");

    std::string error;
    ASSERT_TRUE(service.Restart(error)) << error;
    Click("EmailWindow/Card/Send");
    EXPECT_FALSE(mail->failureText->gameObject()->activeInHierarchy());
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return !mail->open(); }));
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::is_empty(service.outbox(), ec) && !ec);
}

// The gallery of the current series: tiles with pictures, a list that
// failed to arrive fetched again, and a stored room reopened from a tile.
TEST_F(SaleTest, GalleryTilesRetryAndReopenARoom) {
    EnterRoom();
    Gallery* gallery = world.assets().LoadAs<Gallery>("ui/data/gallery.json");
    ASSERT_NE(gallery, nullptr);
    const int32_t series = DealerData::Series::current()->serieID;

    // The list cannot be had while the service is away; it is fetched again every 2 s.
    service.Stop();
    gallery->Download();
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return !gallery->IsDownloading(); }));
    ASSERT_FALSE(gallery->IsDownloaded());
    Click("RoomButtons/GalleryButton");
    GallerySelector* window = world.FindObjectOfType<GallerySelector>(true);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(window->loadingOverlay->activeSelf());
    // Said in the country's language, with a button that tries again; the list keeps being asked for.
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return window->retryButton->activeSelf(); }));
    EXPECT_EQ(window->downloadingLabel->text(), window->downloadFailed.Value());
    EXPECT_EQ(window->downloadFailed.Value(), DVar::GetString("GALLERY_DOWNLOAD_FAILED", ""));
    const size_t warnings = log.Warnings().size();
    Run(2.5f);
    EXPECT_GT(log.Warnings().size(), warnings) << "no second try";
    EXPECT_EQ(window->downloadingLabel->text(), window->downloadFailed.Value());
    std::string error;
    ASSERT_TRUE(service.Restart(error)) << error;
    Click(window->retryButton.get());
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return !window->loadingOverlay->activeSelf(); }));
    EXPECT_FALSE(window->retryButton->activeSelf());

    // Tiles for this series' stored rooms only, with their pictures and their names in the
    // customer's language; no blank ones.
    std::vector<const GalleryData::Scene*> mine;
    for (const auto& s : gallery->data.scenes)
        if (s.seriesID == series) mine.push_back(&s);
    const std::vector<std::string> captions = {"Hall in smoked oak"};
    ASSERT_EQ(mine.size(), captions.size());
    size_t shown = 0;
    for (size_t i = 0; i < window->tiles().size(); ++i) {
        ButtonTemplate* tile = window->tiles()[i].get();
        EXPECT_EQ(tile->gameObject()->activeSelf(), i < mine.size()) << i;
        if (tile->gameObject()->activeSelf()) ++shown;
        if (i < mine.size()) {
            EXPECT_TRUE(tile->button->enabled()) << i;
            EXPECT_EQ(tile->label->text(), captions[i]);
        }
    }
    EXPECT_EQ(shown, mine.size());
    EXPECT_FALSE(window->downloadingLabel->enabled());

    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return window->tiles()[0]->texture->hasTexture(); }));
    SaveScreenshot("gallery-window");

    // A picture that fails leaves its tile without one.
    gallery->data.scenes.front().image = "no-such-picture.png";
    for (auto& t : window->tiles())
        t->texture->SetImage(nullptr);
    const size_t pictureWarnings = log.Warnings().size();
    window->Setup();
    EXPECT_TRUE(ServiceSession::Pump(world, [&] { return log.Warnings().size() > pictureWarnings; }));
    Run(0.3f);
    EXPECT_FALSE(window->tiles()[0]->texture->hasTexture());

    // A series without stored rooms says so, with no tiles.
    const std::vector<GalleryData::Scene> scenes = gallery->data.scenes;
    std::erase_if(gallery->data.scenes, [&](const GalleryData::Scene& s) { return s.seriesID == series; });
    window->Setup();
    Frames(2);
    EXPECT_TRUE(window->downloadingLabel->enabled());
    EXPECT_EQ(window->downloadingLabel->text(), DVar::GetString("GALLERY_EMPTY", ""));
    EXPECT_FALSE(window->loadingOverlay->activeSelf());
    for (auto& t : window->tiles())
        EXPECT_FALSE(t->gameObject()->activeSelf());
    SaveScreenshot("gallery-empty");
    gallery->data.scenes = scenes;
    window->Setup();

    // A tile reopens its room and closes the window.
    Click(window->tiles()[mine.size() > 1 ? 1 : 0]->gameObject());
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return !window->open(); }));
    Run(0.3f);
    int placed = 0;
    for (auto* p : StandardConfigurator::Product::all)
        if (p->gameObject()->activeInHierarchy()) ++placed;
    EXPECT_GT(placed, 0);
    EXPECT_EQ(DealerData::Series::current()->serieID, series);
    EXPECT_EQ(WindowBase::current(), nullptr);
}

}  // namespace
