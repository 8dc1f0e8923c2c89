// SPDX-License-Identifier: MIT
#pragma once

#include "PostgresCluster.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tileback::server::test {

// A test that runs once on each store: SQLite, and PostgreSQL on the
// throwaway cluster (skipped, saying why, when that cannot start). Each test
// gets an empty ranking and a server on it.
class StoreFixture : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        if (GetParam() == StoreKind::Postgres && !PostgresCluster::Shared().Ok()) {
            GTEST_SKIP() << "PostgreSQL could not start: " << PostgresCluster::Shared().Problem();
        }
        place_.emplace(GetParam());
        store_ = place_->Open(Rule());
        server_ = std::make_unique<TestServer>(*store_, Config());
    }
    void TearDown() override {
        server_.reset();
        store_.reset();
    }
    virtual RankingServer::Config Config() const { return TestServer::Defaults(); }
    // What the store shows of unverified rows.
    virtual Unverified Rule() const { return Unverified::Accept; }

    TestServer& Server() { return *server_; }
    RankingStore& Store() { return *store_; }
    const StorePlace& Place() const { return *place_; }

private:
    std::optional<StorePlace> place_;
    std::unique_ptr<RankingStore> store_;
    std::unique_ptr<TestServer> server_;
};

inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return KindName(info.param);
}

} // namespace tileback::server::test

// Instantiates a StoreFixture suite on both stores; the PostgreSQL instances
// share one cluster, so CTest runs them in one process of their own.
#define TILEBACK_ON_BOTH_STORES(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite,                                                        \
                             ::testing::Values(::tileback::server::test::StoreKind::Sqlite),       \
                             ::tileback::server::test::StoreKindName);                             \
    INSTANTIATE_TEST_SUITE_P(Postgres, Suite,                                                      \
                             ::testing::Values(::tileback::server::test::StoreKind::Postgres),     \
                             ::tileback::server::test::StoreKindName)
