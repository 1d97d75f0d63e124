// The program keeps a launch link alone before Qt starts, by the host's own list of schemes: it
// must name the schemes the deep-link source accepts.
#include <gtest/gtest.h>

#include <QStringList>

#include "host_core.h"
#include "platform/deep_link_source.h"

namespace korvane {
namespace {

TEST(LaunchLinkSchemesTest, TheHostKnowsTheSchemesTheDeepLinkSourceAccepts) {
  QStringList hostSchemes;
  for (const std::string_view scheme : host::kAppLinkSchemes) {
    hostSchemes.append(QString::fromUtf8(scheme.data(), static_cast<qsizetype>(scheme.size())));
  }
  EXPECT_EQ(hostSchemes, DeepLinkSource::appSchemes());
}

}  // namespace
}  // namespace korvane
