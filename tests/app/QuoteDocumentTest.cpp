/*
 * Writes quotes as PDF files into a temporary folder and reads them back, as text and as rendered
 * pages, to check what ended up in them. The fixture makes the folder before a test and removes it
 * afterwards. Quote fills a document with known values, so the checks can look for exact strings
 * in the result. The last test works on the environment and the working folder of the process
 * instead, and puts them back at its end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/QuoteDocument.h"
#include "support/PdfReader.h"

namespace {

namespace fs = std::filesystem;

class QuoteDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp at once, so folder stays empty. TearDown still runs then,
        // and removing an empty path does nothing.
        if (std::string missing = PdfReader::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing << " not installed";
        // The process id keeps test processes that run side by side out of each other's folder. A
        // leftover under a reused id is removed first.
        folder = fs::temp_directory_path() / ("skarvo-quote-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Red rises from left to right and blue from the first row to the last, while green stays at
    // 80. At width 160, column 80 gets a red of 255 * 80 / 160 = 127. Pixels go in row by row with
    // 3 bytes each, or 4 with an opaque alpha, so channels has to be 3 or 4 to match them.
    static QuoteDocument::Picture Gradient(int width, int height, int channels) {
        QuoteDocument::Picture p{width, height, channels, {}, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                p.pixels.push_back(static_cast<uint8_t>(255 * x / width));
                p.pixels.push_back(80);
                p.pixels.push_back(static_cast<uint8_t>(255 * y / height));
                if (channels == 4) p.pixels.push_back(255);
            }
        return p;
    }
    static QuoteDocument Quote(int rows) {
        QuoteDocument q;
        q.title = "Quote";
        q.dealerName = "Nordic Interiors London";
        q.dealerAddress = "14 Marylebone Lane, London";
        q.dealerContact = "Tel. 020 7946 0123";
        q.date = "Friday, 25 December 2026";
        q.number = "Quote no. K7Q2M9";
        q.customer = "To: ada@example.org";
        q.numberHeading = "Item no.";
        q.nameHeading = "Product";
        q.countHeading = "Quantity";
        q.unitHeading = "Unit price";
        q.priceHeading = "Price";
        q.room = Gradient(160, 90, 3);
        q.logo = Gradient(64, 24, 4);
        for (int i = 0; i < rows; ++i) {
            char number[16];
            // Four digits keep one number from being part of another: ITEM0007 does not occur in
            // ITEM0070. Such a number takes nine bytes with its closing null.
            std::snprintf(number, sizeof number, "ITEM%04d", i);
            // Row i has i + 1 pieces at 100 + i pounds, so row 2 reads 3 pieces, 102 and 306.
            q.rows.push_back({number, "Module " + std::to_string(i), i + 1, "\u00a3" + std::to_string(100 + i),
                              "\u00a3" + std::to_string((i + 1) * (100 + i))});
        }
        // A fixed text, not the sum of the rows; the checks look for it as it stands.
        q.total = "Total: \u00a3123456";
        q.vat = "All prices include VAT at 20%.";
        q.validity = "This quote is valid until 24 January 2027.";
        return q;
    }
    // Goes on one character after each hit, so overlapping hits count too: "aa" is found twice in
    // "aaa".
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    fs::path folder;
};

// A bill longer than a page goes on over further pages: every line, the
// dealer's and customer's lines, the total and the closing lines in the text,
// the table's headings on each page; names are text, never markup.
TEST_F(QuoteDocumentTest, LongBillOverPagesWithEveryLineAndThePicture) {
    QuoteDocument q = Quote(70);
    // The byte \xff is not valid UTF-8, so Write has to cope with broken text as well as markup.
    // The check below looks at the part of the name before it.
    q.rows[3].name = "<b>Oak & \"ash\"</b> \xff cabinet";
    const std::string path = (folder / "quote.pdf").string();
    std::string error;
    ASSERT_TRUE(q.Write(path, error)) << error;
    EXPECT_FALSE(fs::exists(path + ".part"));

    const std::string text = PdfReader::Text(path);
    for (const auto& row : q.rows)
        EXPECT_NE(text.find(row.varenr), std::string::npos) << row.varenr;
    EXPECT_NE(text.find("<b>Oak & \"ash\"</b>"), std::string::npos) << text;
    EXPECT_NE(text.find("Nordic Interiors London"), std::string::npos);
    // Exactly once, though the bill covers several pages: unlike the table's headings, these lines
    // must not be repeated on a further page.
    for (const std::string* line :
         {&q.dealerAddress, &q.dealerContact, &q.date, &q.number, &q.customer, &q.vat, &q.validity})
        EXPECT_EQ(Count(text, *line), 1u) << *line;
    // The closing lines follow the total.
    EXPECT_LT(text.find("Total: \u00a3123456"), text.find(q.vat));
    EXPECT_NE(text.find("\u00a311830"), std::string::npos);  // the last line's sum: 70 x 169
    EXPECT_EQ(Count(text, "Total: \u00a3123456"), 1u);
    const int pages = PdfReader::Pages(path);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(Count(text, "Unit price"), static_cast<size_t>(pages));

    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(PdfReader::Render(path, 1, 40, w, h, rgba));
    EXPECT_GT(PdfReader::ColouredShare(rgba), 0.05);
    ASSERT_TRUE(PdfReader::Render(path, pages, 40, w, h, rgba));
    EXPECT_LT(PdfReader::ColouredShare(rgba), 0.01);  // the picture is on the first page only
}

// A quote that cannot be written says why and leaves nothing behind; one
// that can replaces an older file at the same place.
TEST_F(QuoteDocumentTest, UnwritablePlacesFailAndLeaveNoFile) {
    fs::create_directories(folder / "taken");
    // Two ways to fail: the parent folder does not exist, or a folder already has the file's name.
    // That folder must still be there afterwards.
    const fs::path cases[] = {folder / "missing" / "quote.pdf", folder / "taken"};
    for (const fs::path& path : cases) {
        std::string error;
        EXPECT_FALSE(Quote(2).Write(path.string(), error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_FALSE(fs::exists(path.string() + ".part")) << path;
    }
    EXPECT_TRUE(fs::is_directory(folder / "taken"));

    const fs::path old = folder / "old.pdf";
    std::ofstream(old) << "not a quote";
    std::string error;
    ASSERT_TRUE(Quote(2).Write(old.string(), error)) << error;
    EXPECT_NE(PdfReader::Text(old.string()).find("ITEM0001"), std::string::npos);
}

// The documents folder the desktop names, else ~/Documents, else the working
// folder; a new quote never takes the name of one already there.
TEST_F(QuoteDocumentTest, QuotesGoToTheDocumentsFolderUnderANewName) {
    // Copied into strings because setenv may overwrite what getenv pointed to. Further down, xdg
    // is just compared with null, to tell an unset variable from an empty one.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    const fs::path home = folder / "home", config = folder / "config", work = folder / "work";
    fs::create_directories(config);
    fs::create_directories(work);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const fs::path cwd = fs::current_path();
    // This changes the working folder of the whole process. The checks that follow are all EXPECT,
    // so a failed one still reaches the lines that restore it.
    fs::current_path(work);

    struct Case {
        const char* userDirs;  // user-dirs.dirs line, or null for none
        const char* make;      // folder made under home, or null
        fs::path expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, work},
        {nullptr, "Documents", home / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumenter\"", "Dokumenter", home / "Dokumenter"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"", "Documents", home / "Documents"},  // the home itself: none named
    };
    for (const Case& c : cases) {
        // Home starts empty in each case, so a folder from the case before cannot be found. The
        // last case leaves Documents in place, and the DefaultPath checks after the loop depend on
        // that.
        fs::remove_all(home);
        fs::create_directories(home);
        fs::remove(config / "user-dirs.dirs");
        if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << "# written by the desktop\n" << c.userDirs << "\n";
        if (c.make) fs::create_directories(home / c.make);
        EXPECT_EQ(fs::path(QuoteDocument::DocumentsFolder()), c.expected) << (c.userDirs ? c.userDirs : "none");
    }
    const fs::path first = QuoteDocument::DefaultPath();
    EXPECT_EQ(first.parent_path(), home / "Documents");
    EXPECT_EQ(first.extension(), ".pdf");
    std::ofstream(first) << "taken";
    EXPECT_NE(fs::path(QuoteDocument::DefaultPath()), first);

    // Leaves the work folder before TearDown removes it, then restores the variables for tests
    // that run later in this process.
    fs::current_path(cwd);
    ::setenv("HOME", savedHome.c_str(), 1);
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
