#pragma once

/// What the score plots show: the scores of the spots, the loadings of the m/z values, or the
/// scores coloured by the shown regions.
enum ScoreLoadingMode { SCORES = 0, LOADINGS = 1, SCORES_BY_REGION = 2 };
