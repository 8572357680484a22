// Whether a network test runs inside the namespace with-netns.sh made for
// it (DRV_TEST_NETNS names it); the tests skip themselves elsewhere.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline bool test_InTestNamespace() {
  const char* netns = std::getenv("DRV_TEST_NETNS");
  char link[128];
  const ssize_t length = readlink("/proc/self/ns/net", link, sizeof link - 1);
  return netns != nullptr && length > 0 && std::string(link, static_cast<size_t>(length)) == netns;
}
