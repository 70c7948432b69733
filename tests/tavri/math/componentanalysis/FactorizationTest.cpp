/*
 * Runs one set of checks over PCA, PLSA, AIC-PLSA, NMF and NMF-KL through their shared
 * IMatrixFactorization interface. Each parameter carries a factory, so a test builds its own
 * object, feeds it a data matrix and a recording callback, and reads back loadings and scores.
 * Reproducibility rests on two pieces of process-wide state, the OpenMP thread count and the
 * random seed. Both must be set before factorize runs, and the thread count has to be put back
 * afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <functional>
#include <memory>
#include <string>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/componentanalysis/AicPlsa.h"
#include "tavri/math/componentanalysis/MatrixInitialization.h"
#include "tavri/math/componentanalysis/NMF.h"
#include "tavri/math/componentanalysis/NMFKL.h"
#include "tavri/math/componentanalysis/Pca.h"
#include "tavri/math/componentanalysis/Plsa.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/componentanalysis/FactorizationFixtures.h"

namespace tavri::math::componentanalysis {
namespace {

using tavri::test::RecordingCallback;

struct FactorizationKind {
  const char* name;
  // Returns a new object on every call, so factors from one run cannot leak into the next.
  std::function<std::unique_ptr<IMatrixFactorization>()> create;
};

class EveryFactorization : public testing::TestWithParam<FactorizationKind> {};

TEST_P(EveryFactorization, StartsWithoutFactorsAndRefusesEmptyData) {
  const auto factorization = GetParam().create();
  EXPECT_EQ(factorization->getLoadings().size1(), 0u);
  EXPECT_EQ(factorization->getLoadings().size2(), 0u);
  EXPECT_EQ(factorization->getScores().size1(), 0u);
  EXPECT_EQ(factorization->getScores().size2(), 0u);
  RecordingCallback callback;
  // No rows and no columns are separate ways to be empty, and both must give the same message. The
  // same object is used twice, so a refusal must not stop it from refusing again.
  for (const SampleMatrix& empty : {SampleMatrix(0, 4), SampleMatrix(3, 0)}) {
    EXPECT_THAT([&] { factorization->factorize(empty, callback); },
                testing::ThrowsMessage<InvalidParameterException>(
                    testing::StrEq("The data matrix is empty.")));
  }
}

TEST_P(EveryFactorization, GivesTheSameFactorsOnOneThreadAndOnAll) {
  // Large enough for the parallel loops to run on several threads.
  const SampleMatrix data = test::uniformMatrix(300, 250, 12);
  const int before = omp_get_max_threads();
  auto run = [&](int threads) {
    omp_set_num_threads(threads);
    // Seeded inside the lambda so that both runs start from the same random state; otherwise the
    // randomly initialised kinds would differ for reasons unrelated to threading.
    const test::ScopedRandomSeed seed(6);
    const auto factorization = GetParam().create();
    RecordingCallback callback;
    EXPECT_TRUE(factorization->factorize(data, callback));
    // make_pair stores the matrices by value, which matters because the factorization is destroyed
    // when the lambda returns.
    return std::make_pair(factorization->getLoadings(), factorization->getScores());
  };
  const auto single = run(1);
  const auto all = run(omp_get_num_procs());
  // The thread count is global to the process, so later tests would inherit the value of the last
  // run.
  omp_set_num_threads(before);
  test::expectSameMatrix(all.first, single.first);
  test::expectSameMatrix(all.second, single.second);
}

TEST_P(EveryFactorization, RepeatsItsResultUnderTheSameSeed) {
  const SampleMatrix data = test::uniformMatrix(20, 15, 13);
  auto run = [&] {
    const test::ScopedRandomSeed seed(7);
    const auto factorization = GetParam().create();
    RecordingCallback callback;
    EXPECT_TRUE(factorization->factorize(data, callback));
    return std::make_pair(factorization->getLoadings(), factorization->getScores());
  };
  const auto first = run();
  const auto second = run();
  test::expectSameMatrix(second.first, first.first);
  test::expectSameMatrix(second.second, first.second);
}

// All kinds ask for 4 components, which fits the smallest data used for full runs, 20 by 15. The
// name of each case becomes part of the test name, so it has to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Factorization, EveryFactorization,
    testing::Values(
        FactorizationKind{"pca", [] { return std::make_unique<Pca>(4); }},
        FactorizationKind{"plsaRandom", [] { return std::make_unique<Plsa>(4, 1e-4, 8, RANDOM_INITIALIZATION); }},
        FactorizationKind{"plsaSvd", [] { return std::make_unique<Plsa>(4, 1e-4, 8, SVD_INITIALIZATION); }},
        FactorizationKind{"aicPlsa", [] { return std::make_unique<AicPlsa>(4, 1e-4, 8); }},
        FactorizationKind{"nmfRandom", [] { return std::make_unique<NMF>(4, 1e-4, 8, RANDOM_INITIALIZATION); }},
        FactorizationKind{"nmfSvd", [] { return std::make_unique<NMF>(4, 1e-4, 8, SVD_INITIALIZATION); }},
        FactorizationKind{"nmfklRandom",
                          [] { return std::make_unique<NMFKL>(4, RANDOM_INITIALIZATION, 1.4917e-154, 8); }},
        FactorizationKind{"nmfklSvd", [] { return std::make_unique<NMFKL>(4, SVD_INITIALIZATION, 1.4917e-154, 8); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SvdInitialization, RefusesEmptyData) {
  EXPECT_THAT([] { svdInitialization(SampleMatrix(0, 2), 2); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The data matrix is empty.")));
}

}  // namespace
}  // namespace tavri::math::componentanalysis
