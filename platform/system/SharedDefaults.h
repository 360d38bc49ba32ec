#pragma once

// Defaults the app and the reference service share, so both agree out of the
// box. Each one is also a setting on both sides (config file or environment);
// the salts are demo values, not secrets.
struct SharedDefaults {
    // Where the reference service listens and the app finds it.
    static constexpr int port = 8470;
    static constexpr const char* bindAddress = "127.0.0.1";
    static constexpr const char* baseAddress = "http://127.0.0.1:8470";

    // Shared request salt (20 characters).
    static constexpr const char* salt = "skarvo-demo-salt-v01";

    // Display-text container: own path, salt and hash method
    // (0 = MD5, 1 = Sha256 hex, 2 = Sha256Base64).
    static constexpr const char* textPath = "/app/getTexts.aspx";
    static constexpr const char* textAddress = "http://127.0.0.1:8470/app/getTexts.aspx";
    static constexpr const char* textSalt = "skarvo-text-salt-v01";
    static constexpr int textHashMethod = 2;
};
