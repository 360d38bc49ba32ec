/*
 * Replaces the stored catalogue with the contents of a folder of JSON files and pictures. Import
 * opens a transaction and runs an Importer, which loads each section it finds, then checks
 * references between tables, then raises the catalogue generation; an exception on the way leaves
 * the transaction uncommitted and comes back as the error text. A section whose file or folder is
 * absent keeps its rows from earlier imports. Loaders read members through Reader, so a mistake in
 * the data is reported with its file and position, and they add row counts and warnings to the
 * shared summary.
 */
#include "service/CatalogueImporter.h"

#include "platform/system/EmailAddress.h"
#include "platform/system/JsonText.h"
#include "platform/system/ReachProbe.h"
#include "platform/system/TimeText.h"
#include "service/PgDatabase.h"
#include "service/PgTransaction.h"
#include "service/PictureGenerator.h"
#include "service/SceneId.h"
#include "service/SqliteDatabase.h"
#include "service/SqliteTransaction.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps picture bytes unchanged on platforms that translate line endings.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ImportError("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

json ReadJson(const fs::path& path)
{
    json doc;
    std::string reason;
    if (!JsonText::Parse(ReadFile(path), doc, reason) || !doc.is_object())
        throw ImportError(path.string() + ": not a JSON object");
    SKARVO_REACHED("CatalogueImporter");
    return doc;
}

// Typed member access that names the file and the member on failure.
class Reader {
public:
    // Keeps a reference to the JSON object, not a copy, so the parsed document must outlive the
    // Reader; Section and Folder hold it until the loader returns.
    Reader(const json& object, std::string where) : _object(object), _where(std::move(where))
    {
        if (!_object.is_object())
            throw ImportError(_where + ": expected an object");
    }

    // A null member counts as absent. An optional member that is absent yields an empty string,
    // but one of the wrong type throws even when optional; a required member may still be an empty
    // string.
    std::string Text(const char* name, bool required = true) const
    {
        auto it = _object.find(name);
        if (it == _object.end() || it->is_null()) {
            if (required)
                throw ImportError(_where + ": missing \"" + name + "\"");
            return {};
        }
        if (!it->is_string())
            throw ImportError(_where + ": \"" + name + "\" must be a string");
        return it->get<std::string>();
    }

    // Takes whole numbers only: 12.0 is refused as a floating-point value. The wide read comes
    // first so that 3000000000 is reported as out of range instead of being cut down to an int.
    int Int(const char* name) const
    {
        auto it = _object.find(name);
        if (it == _object.end() || !it->is_number_integer())
            throw ImportError(_where + ": \"" + name + "\" must be an integer");
        long long v = it->get<long long>();
        if (v < INT_MIN || v > INT_MAX)
            throw ImportError(_where + ": \"" + name + "\" is out of range");
        return static_cast<int>(v);
    }

    bool Bool(const char* name) const
    {
        auto it = _object.find(name);
        if (it == _object.end() || !it->is_boolean())
            throw ImportError(_where + ": \"" + name + "\" must be true or false");
        return it->get<bool>();
    }

    const json& Array(const char* name, bool required = true) const
    {
        // The result is a reference, so an absent optional array needs an object that outlives the
        // call; the static one serves all such calls.
        static const json empty = json::array();
        auto it = _object.find(name);
        if (it == _object.end() || it->is_null()) {
            if (required)
                throw ImportError(_where + ": missing \"" + name + "\"");
            return empty;
        }
        if (!it->is_array())
            throw ImportError(_where + ": \"" + name + "\" must be an array");
        return *it;
    }

    // Builds the position used in messages, counting from 0: for the second series in series.json
    // it gives series.json.series[1], and a Reader made with that text extends it, as in
    // series.json.series[1].categories[0].
    std::string Where(const char* name, size_t index) const
    {
        return _where + "." + name + "[" + std::to_string(index) + "]";
    }

private:
    const json& _object;
    std::string _where;
};

std::vector<std::string> TextArray(const json& array, const std::string& where)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is_string())
            throw ImportError(where + "[" + std::to_string(i) + "] must be a string");
        out.push_back(array[i].get<std::string>());
    }
    return out;
}

bool IsKeyText(const std::string& key)
{
    return !key.empty() && key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
}

// The allowed characters leave out slashes and backslashes, and a leading dot is refused, so a
// name can be neither a path nor "..".
bool IsPictureName(const std::string& name)
{
    return !name.empty() && name.size() <= 128 && name[0] != '.'
           && name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-")
                  == std::string::npos;
}

// The lambda's unsigned char parameter matters because std::tolower is undefined for most negative
// values. Dealer addresses and the gallery's dealer member both pass through here, so that
// differing case does not break the match between them.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Judges by the leading bytes, not the file extension, so a JPEG named .png is stored as
// image/jpeg. Content that matches neither signature, or holds nothing beyond the signature, gives
// an empty string.
std::string MimeOf(const std::string& bytes)
{
    if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return "image/png";
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return "image/jpeg";
    return {};
}

// One set of loaders for both databases: Db must offer Execute, Prepare and LastInsertId, and must
// accept statements written with ON CONFLICT and numbered parameters such as ?1. Database and
// summary are held by reference and must outlive Run.
template <class Db>
class Importer {
public:
    Importer(Db& db, fs::path dir, CatalogueImporter::Summary& summary)
        : _db(db), _dir(std::move(dir)), _summary(summary)
    {
    }

    void Run()
    {
        if (!fs::is_directory(_dir))
            throw ImportError("catalogue folder not found: " + _dir.string());
        // The |= operator evaluates its right side every time, so each section runs even after one
        // was found; || would stop at the first.
        bool any = false;
        any |= Section("languages.json", [&](const json& doc, const std::string& w) { Languages(doc, w); });
        any |= Section("countries.json", [&](const json& doc, const std::string& w) { Countries(doc, w); });
        any |= Section("materials.json", [&](const json& doc, const std::string& w) { Materials(doc, w); });
        any |= Section("products.json", [&](const json& doc, const std::string& w) { Products(doc, w); });
        any |= Section("series.json", [&](const json& doc, const std::string& w) { Series(doc, w); });
        any |= Section("dealers.json", [&](const json& doc, const std::string& w) { Dealers(doc, w); });
        any |= Folder("pricelists", [&](const json& doc, const std::string& w) { Pricelist(doc, w); },
                      "DELETE FROM prices");
        any |= Folder("texts", [&](const json& doc, const std::string& w) { Texts(doc, w); }, "DELETE FROM texts");
        any |= Pictures();
        any |= Section("gallery.json", [&](const json& doc, const std::string& w) { Gallery(doc, w); });
        if (!any)
            throw ImportError("no catalogue files in " + _dir.string());
        // References are tested only after everything is loaded, because they cross tables. A
        // folder holding just dealers.json is tested against the series and pictures already
        // stored.
        CheckReferences();
        // The value column is text, so the number is cast, raised and cast back: the first import
        // writes '1', one that finds '7' writes '8'. The statement comes after the checks, so a
        // failed check does not reach it.
        _db.Execute("INSERT INTO meta(key, value) VALUES('catalogue_generation', '1') "
                    "ON CONFLICT(key) DO UPDATE SET value = CAST(CAST(meta.value AS INTEGER) + 1 AS TEXT)");
        _db.Prepare("INSERT INTO meta(key, value) VALUES('catalogue_imported', ?1) "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
            .Bind(1, TimeText::IsoUtcNow())
            .Run();
    }

private:
    template <class F>
    bool Section(const char* file, F load)
    {
        fs::path path = _dir / file;
        if (!fs::exists(path))
            return false;
        load(ReadJson(path), std::string(file));
        return true;
    }

    // One file per country or language; the whole set is replaced.
    template <class F>
    bool Folder(const char* name, F load, const char* clear)
    {
        fs::path folder = _dir / name;
        if (!fs::is_directory(folder))
            return false;
        std::vector<fs::path> files;
        for (auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
        // Directory order is unspecified; sorting makes the load order, the summary and the first
        // reported error the same on each run.
        std::sort(files.begin(), files.end());
        // Cleared once before the loop, since the files add to one table and a loader that cleared
        // it would drop the rows of the file before. A folder without JSON files therefore empties
        // the table and still counts as found.
        _db.Execute(clear);
        for (auto& path : files)
            load(ReadJson(path), std::string(name) + "/" + path.filename().string());
        return true;
    }

    // Each run replaces the table. seq records the position in the file, counting from 0, because
    // a table keeps no order of its own; a missing code is bound as an empty string.
    void Languages(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        const json& list = root.Array("languages");
        _db.Execute("DELETE FROM languages");
        for (size_t i = 0; i < list.size(); ++i) {
            Reader r(list[i], root.Where("languages", i));
            _db.Prepare("INSERT INTO languages(id, name, seq, code) VALUES(?1, ?2, ?3, ?4)")
                .Bind(1, r.Int("ID")).Bind(2, r.Text("name")).Bind(3, static_cast<int64_t>(i))
                .Bind(4, r.Text("code", false)).Run();
        }
        Note("languages", list.size());
    }

    // languageID is required, but CheckReferences lets -1 through even though no language has to
    // carry that id.
    void Countries(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        const json& list = root.Array("countries");
        _db.Execute("DELETE FROM countries");
        for (size_t i = 0; i < list.size(); ++i) {
            Reader r(list[i], root.Where("countries", i));
            _db.Prepare("INSERT INTO countries(id, name, dealer_mail, language_id, seq) VALUES(?1, ?2, ?3, ?4, ?5)")
                .Bind(1, r.Int("ID")).Bind(2, r.Text("name")).Bind(3, r.Text("dealerMail"))
                .Bind(4, r.Int("languageID")).Bind(5, static_cast<int64_t>(i)).Run();
        }
        Note("countries", list.size());
    }

    void Materials(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        const json& list = root.Array("materials");
        _db.Execute("DELETE FROM materials");
        for (size_t i = 0; i < list.size(); ++i) {
            Reader r(list[i], root.Where("materials", i));
            // Dealers exclude materials by nameKey, not by code; products refer to them by code.
            std::string nameKey = r.Text("nameKey");
            if (!IsKeyText(nameKey))
                throw ImportError(root.Where("materials", i) + ": nameKey must be upper-case words and underscores");
            int group = r.Int("priceGroup");
            if (group < 1 || group > 4)
                throw ImportError(root.Where("materials", i) + ": priceGroup must be 1..4");
            _db.Prepare("INSERT INTO materials(code, name_key, price_group, seq) VALUES(?1, ?2, ?3, ?4)")
                .Bind(1, r.Text("code")).Bind(2, nameKey).Bind(3, group).Bind(4, static_cast<int64_t>(i)).Run();
        }
        Note("materials", list.size());
    }

    // product_materials is cleared together with products, so no links of a dropped product
    // remain. Material codes are stored unchecked here and compared with the materials table in
    // CheckReferences; a product may have no materials member at all.
    void Products(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        const json& list = root.Array("products");
        _db.Execute("DELETE FROM products");
        _db.Execute("DELETE FROM product_materials");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = root.Where("products", i);
            Reader r(list[i], at);
            std::string key = r.Text("key");
            if (!IsKeyText(key))
                throw ImportError(at + ": key must be upper-case words and underscores");
            _db.Prepare("INSERT INTO products(key, seq) VALUES(?1, ?2)").Bind(1, key).Bind(2, static_cast<int64_t>(i)).Run();
            auto codes = TextArray(r.Array("materials", false), at + ".materials");
            for (size_t k = 0; k < codes.size(); ++k)
                _db.Prepare("INSERT INTO product_materials(product_key, code, seq) VALUES(?1, ?2, ?3)")
                    .Bind(1, key).Bind(2, codes[k]).Bind(3, static_cast<int64_t>(k)).Run();
        }
        Note("products", list.size());
    }

    // Flattens three levels: series, their categories and the product keys in each. The three
    // tables are emptied together since their rows point at one another; series ids come from the
    // file, category ids from the database.
    void Series(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        const json& list = root.Array("series");
        _db.Execute("DELETE FROM series");
        _db.Execute("DELETE FROM categories");
        _db.Execute("DELETE FROM category_products");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = root.Where("series", i);
            Reader r(list[i], at);
            int id = r.Int("serieID");
            _db.Prepare("INSERT INTO series(id, key, seq) VALUES(?1, ?2, ?3)")
                .Bind(1, id).Bind(2, r.Text("key")).Bind(3, static_cast<int64_t>(i)).Run();
            const json& categories = r.Array("categories");
            for (size_t c = 0; c < categories.size(); ++c) {
                std::string cat = r.Where("categories", c);
                Reader cr(categories[c], cat);
                _db.Prepare("INSERT INTO categories(series_id, key, seq) VALUES(?1, ?2, ?3)")
                    .Bind(1, id).Bind(2, cr.Text("key")).Bind(3, static_cast<int64_t>(c)).Run();
                // Must be read right after the category insert: the inserts below could change the
                // last id, and the products would attach to the wrong category.
                int64_t categoryId = _db.LastInsertId();
                auto keys = TextArray(cr.Array("products"), cat + ".products");
                for (size_t k = 0; k < keys.size(); ++k)
                    _db.Prepare("INSERT INTO category_products(category_id, product_key, seq) VALUES(?1, ?2, ?3)")
                        .Bind(1, categoryId).Bind(2, keys[k]).Bind(3, static_cast<int64_t>(k)).Run();
            }
        }
        Note("series", list.size());
    }

    // email is lower-cased before it is checked and stored, and that form is also the key in
    // dealer_series and dealer_excludes. splashEnabled must be given, while the other splash
    // members may be left out.
    void Dealers(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        const json& list = root.Array("dealers");
        _db.Execute("DELETE FROM dealers");
        _db.Execute("DELETE FROM dealer_series");
        _db.Execute("DELETE FROM dealer_excludes");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = root.Where("dealers", i);
            Reader r(list[i], at);
            std::string email = Lower(r.Text("email"));
            if (!EmailAddress::IsValid(email))
                throw ImportError(at + ": email is not a valid address");
            _db.Prepare("INSERT INTO dealers(email, name, country_id, email_pre, email_post, logo_url, splash_header, "
                        "splash_text, splash_button, splash_image_url, splash_enabled, magento_url, magento_post, seq) "
                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)")
                .Bind(1, email).Bind(2, r.Text("name")).Bind(3, r.Int("countryID"))
                .Bind(4, r.Text("emailPre", false)).Bind(5, r.Text("emailPost", false))
                .Bind(6, r.Text("logoUrl", false)).Bind(7, r.Text("splashHeader", false))
                .Bind(8, r.Text("splashText", false)).Bind(9, r.Text("splashButton", false))
                .Bind(10, r.Text("splashImageUrl", false)).Bind(11, r.Bool("splashEnabled") ? 1 : 0)
                .Bind(12, r.Text("magentoUrl", false)).Bind(13, r.Text("magentoPost", false))
                .Bind(14, static_cast<int64_t>(i))
                .Run();
            const json& series = r.Array("series");
            for (size_t k = 0; k < series.size(); ++k) {
                if (!series[k].is_number_integer())
                    throw ImportError(at + ".series must hold series ids");
                _db.Prepare("INSERT INTO dealer_series(dealer_email, series_id, seq) VALUES(?1, ?2, ?3)")
                    .Bind(1, email).Bind(2, series[k].get<int64_t>()).Bind(3, static_cast<int64_t>(k)).Run();
            }
            auto excludes = TextArray(r.Array("materialExcludes", false), at + ".materialExcludes");
            for (size_t k = 0; k < excludes.size(); ++k)
                _db.Prepare("INSERT INTO dealer_excludes(dealer_email, name_key, seq) VALUES(?1, ?2, ?3)")
                    .Bind(1, email).Bind(2, excludes[k]).Bind(3, static_cast<int64_t>(k)).Run();
        }
        Note("dealers", list.size());
    }

    // Handles one country's file; Folder has emptied prices already, so rows are only added here.
    // countryID stands once at the top and applies to each item.
    void Pricelist(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        int country = root.Int("countryID");
        const json& items = root.Array("items");
        for (size_t i = 0; i < items.size(); ++i) {
            Reader r(items[i], root.Where("items", i));
            std::string number = r.Text("number");
            if (number.empty())
                throw ImportError(root.Where("items", i) + ": empty item number");
            _db.Prepare("INSERT INTO prices(country_id, number, name, sap, price, seq) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
                .Bind(1, country).Bind(2, number).Bind(3, r.Text("name")).Bind(4, r.Text("sap", false))
                .Bind(5, r.Int("price")).Bind(6, static_cast<int64_t>(i)).Run();
        }
        Note(where, items.size());
    }

    // Works like Pricelist, with one language per file and rows added to a table Folder has
    // emptied. value must be present but may be empty; internalID may be missing.
    void Texts(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        int language = root.Int("languageID");
        const json& list = root.Array("variables");
        for (size_t i = 0; i < list.size(); ++i) {
            Reader r(list[i], root.Where("variables", i));
            int type = r.Int("type");
            if (type < -1 || type > 5)
                throw ImportError(root.Where("variables", i) + ": type must be -1..5");
            _db.Prepare("INSERT INTO texts(language_id, key, value, type, internal_id, seq) "
                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
                .Bind(1, language).Bind(2, r.Text("key")).Bind(3, r.Text("value"))
                .Bind(4, type).Bind(5, r.Text("internalID", false)).Bind(6, static_cast<int64_t>(i))
                .Run();
        }
        Note(where, list.size());
    }

    // Real picture files under pictures/, plus generated placeholders
    // described in pictures.json; a file wins over a placeholder of the same name.
    bool Pictures()
    {
        fs::path layouts = _dir / "pictures.json";
        fs::path folder = _dir / "pictures";
        bool haveLayouts = fs::exists(layouts);
        bool haveFolder = fs::is_directory(folder);
        if (!haveLayouts && !haveFolder)
            return false;
        // Reached only when there is a list or a folder, so a catalogue without either keeps the
        // stored pictures.
        _db.Execute("DELETE FROM pictures");
        size_t count = 0;
        if (haveLayouts) {
            json doc = ReadJson(layouts);
            Reader root(doc, "pictures.json");
            const json& list = root.Array("pictures");
            for (size_t i = 0; i < list.size(); ++i) {
                std::string at = root.Where("pictures", i);
                Reader r(list[i], at);
                std::string name = r.Text("name");
                PictureGenerator::Layout layout;
                layout.width = r.Int("width");
                layout.height = r.Int("height");
                layout.pattern = r.Text("pattern", false);
                // The length test must precede name.size() - 4, which would wrap round for a very
                // short name; with five characters at least one stands before .png.
                if (!IsPictureName(name) || name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0)
                    throw ImportError(at + ": name must be a plain file name ending in .png");
                if (!PictureGenerator::ParseColour(r.Text("background"), layout.background)
                    || !PictureGenerator::ParseColour(r.Text("accent"), layout.accent))
                    throw ImportError(at + ": colours must be #RRGGBB");
                std::string png = PictureGenerator::Png(layout);
                if (png.empty())
                    throw ImportError(at + ": size out of range");
                StorePicture(name, "image/png", png);
                ++count;
            }
        }
        // The folder comes second so that StorePicture's update puts the file in place of the
        // placeholder, not the other way round.
        if (haveFolder) {
            for (auto& entry : fs::directory_iterator(folder)) {
                if (!entry.is_regular_file())
                    continue;
                std::string name = entry.path().filename().string();
                if (!IsPictureName(name)) {
                    Warn("pictures/" + name + ": skipped, not a plain file name");
                    continue;
                }
                std::string bytes = ReadFile(entry.path());
                std::string mime = MimeOf(bytes);
                if (mime.empty()) {
                    Warn("pictures/" + name + ": skipped, neither PNG nor JPEG");
                    continue;
                }
                StorePicture(name, mime, bytes);
                ++count;
            }
        }
        Note("pictures", count);
        return true;
    }

    // The insert turns into an update when the name is taken, so the last call for a name wins.
    // bytes is bound as a blob because image data can contain zero bytes and is not text.
    void StorePicture(const std::string& name, const std::string& mime, const std::string& bytes)
    {
        _db.Prepare("INSERT INTO pictures(name, mime, data) VALUES(?1, ?2, ?3) "
                    "ON CONFLICT(name) DO UPDATE SET mime = excluded.mime, data = excluded.data")
            .Bind(1, name).Bind(2, mime).BindBlob(3, bytes).Run();
    }

    // Each entry points at a scene either by an existing sceneID or by a file, which
    // StoreCatalogueScene puts into scenes and answers with its id. The ids, image and dealer are
    // not looked up here; CheckReferences does that.
    void Gallery(const json& doc, const std::string& where)
    {
        Reader root(doc, where);
        const json& list = root.Array("entries");
        _db.Execute("DELETE FROM gallery");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = root.Where("entries", i);
            Reader r(list[i], at);
            std::string sceneId = r.Text("sceneID", false);
            std::string sceneFile = r.Text("scene", false);
            if (sceneId.empty() == sceneFile.empty())
                throw ImportError(at + ": give either \"scene\" (a file) or \"sceneID\"");
            if (!sceneFile.empty())
                sceneId = StoreCatalogueScene(sceneFile, at);
            std::string dealer = Lower(r.Text("dealer", false));
            auto insert = _db.Prepare("INSERT INTO gallery(dealer_email, name, image, scene_id, series_id, seq) "
                                      "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
            // An entry without a dealer is stored as NULL, which the dealer check in
            // CheckReferences leaves out; an empty string would fail there as an unknown dealer.
            if (dealer.empty())
                insert.BindNull(1);
            else
                insert.Bind(1, dealer);
            insert.Bind(2, r.Text("name")).Bind(3, r.Text("image")).Bind(4, sceneId).Bind(5, r.Int("seriesID"))
                .Bind(6, static_cast<int64_t>(i)).Run();
        }
        Note("gallery", list.size());
    }

    // Catalogue scenes keep their id across imports (found by origin), so
    // links to them stay valid.
    std::string StoreCatalogueScene(const std::string& file, const std::string& at)
    {
        // Any ".." in the text is refused, not just a parent step, so a file called a..b.json is
        // turned away too.
        fs::path relative(file);
        if (relative.is_absolute() || file.find("..") != std::string::npos)
            throw ImportError(at + ": scene must be a path inside the catalogue folder");
        std::string data = ReadFile(_dir / relative);
        // Drops line ends after the JSON, so a scene is stored the same whether or not the file
        // ends with a newline. Spaces and tabs at the very end stay.
        while (!data.empty() && (data.back() == '\n' || data.back() == '\r'))
            data.pop_back();
        // accept only checks the syntax; the scene is stored as the file's own text, with its
        // formatting and member order.
        if (!json::accept(data))
            throw ImportError(at + ": " + file + " is not JSON");
        // generic_string writes forward slashes on each platform, so scenes/oak.json gives
        // catalogue:scenes/oak.json everywhere. Moving or renaming the file changes the origin and
        // so produces a new id.
        std::string origin = "catalogue:" + relative.generic_string();
        {
            // The braces end the lookup statement before the insert below is prepared. id is
            // copied out before the update runs.
            auto find = _db.Prepare("SELECT id FROM scenes WHERE origin = ?1");
            find.Bind(1, origin);
            if (find.Step()) {
                std::string id = find.Text(0);
                _db.Prepare("UPDATE scenes SET data = ?1 WHERE id = ?2").BindBlob(1, data).Bind(2, id).Run();
                return id;
            }
        }
        std::string id = SceneId::Generate();
        _db.Prepare("INSERT INTO scenes(id, data, origin, created_at) VALUES(?1, ?2, ?3, ?4)")
            .Bind(1, id).BindBlob(2, data).Bind(3, origin).Bind(4, TimeText::IsoUtcNow()).Run();
        return id;
    }

    // Each Require query selects the rows that break a rule, so an empty result is a pass and the
    // first row found ends the import. The two queries at the end only add warnings.
    void CheckReferences()
    {
        Require("SELECT id FROM countries WHERE language_id <> -1 AND language_id NOT IN (SELECT id FROM languages)",
                "a country names an unknown language id ");
        Require("SELECT code FROM product_materials WHERE code NOT IN (SELECT code FROM materials)",
                "a product names an unknown material code ");
        Require("SELECT product_key FROM category_products WHERE product_key NOT IN (SELECT key FROM products)",
                "a series category names an unknown product key ");
        Require("SELECT series_id FROM dealer_series WHERE series_id NOT IN (SELECT id FROM series)",
                "a dealer names an unknown series id ");
        Require("SELECT country_id FROM prices WHERE country_id NOT IN (SELECT id FROM countries)",
                "a price list names an unknown country id ");
        Require("SELECT language_id FROM texts WHERE language_id NOT IN (SELECT id FROM languages)",
                "a text file names an unknown language id ");
        Require("SELECT series_id FROM gallery WHERE series_id NOT IN (SELECT id FROM series)",
                "a gallery entry names an unknown series id ");
        Require("SELECT dealer_email FROM gallery WHERE dealer_email IS NOT NULL "
                "AND dealer_email NOT IN (SELECT email FROM dealers)",
                "a gallery entry names an unknown dealer ");
        Require("SELECT scene_id FROM gallery WHERE scene_id NOT IN (SELECT id FROM scenes)",
                "a gallery entry names an unknown scene id ");
        Require("SELECT image FROM gallery WHERE image NOT IN (SELECT name FROM pictures)",
                "a gallery entry names an unknown picture ");
        // Logo and splash image share one check. Empty values and web addresses are passed over;
        // the rest must name a stored picture, so logo.png fails unless pictures holds it.
        Require("SELECT url FROM (SELECT logo_url AS url FROM dealers UNION ALL SELECT splash_image_url FROM dealers) AS urls "
                "WHERE url <> '' AND url NOT LIKE 'http://%' AND url NOT LIKE 'https://%' "
                "AND url NOT IN (SELECT name FROM pictures)",
                "a dealer names an unknown picture ");
        // DISTINCT gives one warning per unknown key, however many dealers list it.
        auto unknownExcludes = _db.Prepare(
            "SELECT DISTINCT name_key FROM dealer_excludes WHERE name_key NOT IN (SELECT name_key FROM materials)");
        while (unknownExcludes.Step())
            Warn("dealer excludes an unknown material key " + unknownExcludes.Text(0));
        // A number counts as repeated only within one country: three rows of it there give one
        // warning, the same number in two countries gives none.
        auto duplicates = _db.Prepare(
            "SELECT country_id, number FROM prices GROUP BY country_id, number HAVING COUNT(*) > 1");
        while (duplicates.Step())
            Warn("country " + duplicates.Text(0) + " lists item number " + duplicates.Text(1) +
                 " more than once; the first row wins");
    }

    // Reads a single row, so the message names one offending value; others show up in later runs.
    // Column 0 must be the value to name.
    void Require(const char* sql, const std::string& message)
    {
        auto check = _db.Prepare(sql);
        if (check.Step())
            throw ImportError(message + check.Text(0));
    }

    void Note(const std::string& section, size_t rows)
    {
        _summary.sections.push_back(section + ": " + std::to_string(rows));
    }

    void Warn(const std::string& text) { _summary.warnings.push_back(text); }

    Db& _db;
    fs::path _dir;
    CatalogueImporter::Summary& _summary;
};

} // namespace

// Opens no transaction and catches nothing: a failure part way can leave tables half replaced
// unless the caller has its own transaction to abandon.
template <class Db>
void CatalogueImporter::ImportInto(Db& db, const std::string& dir, Summary& summary)
{
    Importer<Db>(db, fs::path(dir), summary).Run();
}

template <class Db>
bool CatalogueImporter::Import(Db& db, const std::string& dir, Summary& summary, std::string& error)
{
    try {
        // Declared inside the try block, so an exception destroys it before the handler runs,
        // without Commit having completed.
        typename Db::Transaction transaction(db, true);
        ImportInto(db, dir, summary);
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// The template bodies live in this source file, so other files can link only against the instances
// named here; another database type needs its own pair.
template void CatalogueImporter::ImportInto(SqliteDatabase&, const std::string&, Summary&);
template void CatalogueImporter::ImportInto(PgDatabase&, const std::string&, Summary&);
template bool CatalogueImporter::Import(SqliteDatabase&, const std::string&, Summary&, std::string&);
template bool CatalogueImporter::Import(PgDatabase&, const std::string&, Summary&, std::string&);
