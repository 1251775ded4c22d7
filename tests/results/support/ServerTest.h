#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/PostgresServer.h"
#include "tests/support/ResultSamples.h"

namespace ardo::test {

// Tests against a private PostgreSQL server of their own, skipped only where PostgreSQL
// is not installed.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (PostgresServer::BinaryFolder().empty()) {
            GTEST_SKIP() << "PostgreSQL's initdb and pg_ctl are not installed "
                            "(Debian package postgresql)";
        }
        m_server = std::make_unique<PostgresServer>();
        ASSERT_EQ(m_server->Error(), "");
    }

    std::string Query(const std::string& sql) const { return m_server->Query(sql); }

    std::unique_ptr<PostgresServer> m_server;
};

}  // namespace ardo::test
