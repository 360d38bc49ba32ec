#pragma once

#include <string>
#include <vector>

class SqliteDatabase;

// Loads a catalogue folder (countries, languages, materials, products,
// series, dealers, price lists, display texts, pictures, gallery) into the
// database. Each data set whose file exists replaces the stored one; the rest
// stay. Stored customer scenes are never touched.
class CatalogueImporter {
public:
    struct Summary {
        std::vector<std::string> sections; // data sets replaced, with row counts
        std::vector<std::string> warnings;
    };

    // Opens its own transaction: all or nothing.
    static bool Import(SqliteDatabase& db, const std::string& dir, Summary& summary, std::string& error);
    // Runs inside the caller's transaction; throws std::runtime_error.
    static void ImportInto(SqliteDatabase& db, const std::string& dir, Summary& summary);
};
