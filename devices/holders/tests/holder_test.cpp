#include <devices/holders/T_TerminalDeviceDM.h>

#include <gtest/gtest.h>

TEST(HolderBase, StartsEmpty)
{
    T_TerminalDeviceDM holder;
    EXPECT_FALSE(holder.Driver);
    EXPECT_EQ(holder.GetStatus(), 5);
}
