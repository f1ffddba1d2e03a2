#pragma once

#include <string>

namespace quillow {

// Addresses the game may hand to the system: a stored or configured value must never start a
// local program or open a local file.

// Mail links and web pages: "mailto:", "https://" and "http://" addresses, nothing else.
bool OpenableAddress(const std::string& url);

// The store's web page for a store address: "market://details?id=ID" and "market://search?q=TERMS"
// (ID and TERMS of letters, digits and . _ : -), an http(s) address as it is, and an empty text
// for anything else. For hosts with no store application to take the store's own addresses.
std::string StoreWebPage(const std::string& address);

}  // namespace quillow
