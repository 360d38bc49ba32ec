#pragma once

#include <string>
#include <vector>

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

    // Opens its own transaction: all or nothing. Db is SqliteDatabase or PgDatabase.
    template <class Db>
    static bool Import(Db& db, const std::string& dir, Summary& summary, std::string& error);
    // Runs inside the caller's (exclusive) transaction; throws std::runtime_error.
    template <class Db>
    static void ImportInto(Db& db, const std::string& dir, Summary& summary);
};
