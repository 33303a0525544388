// The web page tab's history: newest first, Back to older, Forward to newer.
#include "shell/core/web_history.h"

#include <gtest/gtest.h>

using shell::WebHistory;

TEST(WebHistory, BackForwardHomeAndNavigation)
{
    WebHistory h;
    EXPECT_FALSE(h.back());
    h.navigated(QStringLiteral("http://a"));
    EXPECT_EQ(h.entries(), QStringList{"http://a"});
    // one address: Back and Forward do nothing
    EXPECT_FALSE(h.back());
    EXPECT_FALSE(h.forward());
    EXPECT_EQ(h.selected(), 0);

    h.navigated(QStringLiteral("http://b"));
    EXPECT_EQ(h.entries(), (QStringList{"http://b", "http://a"}));
    EXPECT_TRUE(h.backEnabled());
    EXPECT_EQ(h.back(), QStringLiteral("http://a"));
    EXPECT_FALSE(h.backEnabled());
    EXPECT_TRUE(h.forwardEnabled());
    EXPECT_FALSE(h.back());  // at the oldest
    // a known address keeps the history and its selection
    h.navigated(QStringLiteral("http://b"));
    EXPECT_EQ(h.selected(), 1);
    EXPECT_EQ(h.selectedAddress(), QStringLiteral("http://a"));
    EXPECT_EQ(h.forward(), QStringLiteral("http://b"));
    EXPECT_FALSE(h.forwardEnabled());
    EXPECT_FALSE(h.forward());

    // Home twice: newest, once
    h.goTo(QStringLiteral("http://home"));
    h.goTo(QStringLiteral("http://home"));
    EXPECT_EQ(h.entries(), (QStringList{"http://home", "http://b", "http://a"}));
    EXPECT_EQ(h.selected(), 0);
    EXPECT_TRUE(h.backEnabled());
    h.goTo(QStringLiteral("http://a"));
    EXPECT_EQ(h.entries(), (QStringList{"http://a", "http://home", "http://b"}));
    EXPECT_EQ(h.rowCount(), 3);
    EXPECT_EQ(h.data(h.index(1)).toString(), QStringLiteral("http://home"));
}
