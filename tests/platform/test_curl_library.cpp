// libcurl as the layer reaches it: opened at run time on Linux through forwarders, linked on
// Windows. The same checks hold on both: every kind of option argument arrives with its own type.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "platform/curl_easy.h"
#include "platform/curl_library.h"

namespace varneth::platform {
namespace {

TEST(CurlLibrary, IsThereForTransfers) {
    EXPECT_TRUE(CurlLoaded());
    EXPECT_NE(NewCurlEasy(), nullptr);
}

TEST(CurlLibrary, OptionArgumentsArriveWithTheirOwnTypes) {
    CurlEasy easy = NewCurlEasy();
    ASSERT_NE(easy, nullptr);
    // A long: libcurl refuses a negative redirect count below -1.
    EXPECT_EQ(curl_easy_setopt(easy.get(), CURLOPT_MAXREDIRS, -2L), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(curl_easy_setopt(easy.get(), CURLOPT_MAXREDIRS, 5L), CURLE_OK);
    // A 64-bit size past 32 bits, and a negative one that libcurl refuses.
    EXPECT_EQ(curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t{1} << 40),
              CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t{-1}),
              CURLE_BAD_FUNCTION_ARGUMENT);
    // A pointer, given and read back.
    int marker = 0;
    EXPECT_EQ(curl_easy_setopt(easy.get(), CURLOPT_PRIVATE, &marker), CURLE_OK);
    void* back = nullptr;
    EXPECT_EQ(curl_easy_getinfo(easy.get(), CURLINFO_PRIVATE, &back), CURLE_OK);
    EXPECT_EQ(back, &marker);
    EXPECT_STRNE(curl_easy_strerror(CURLE_OK), "");
}

}  // namespace
}  // namespace varneth::platform
