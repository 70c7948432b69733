#pragma once

// Names that only older schema versions of the project file use, and the meta-information
// keys the schema steps read. Current names are in Hdf5Names.h.

namespace tavri::ms::storage::hdf5 {

// Collections of older versions.
inline constexpr char kLegacyLdaModels[] = "LDAModels";                  // up to 16
inline constexpr char kLegacyClasificationModels[] = "ClasificationModels";  // 17 to 20, one "s"
inline constexpr char kLegacySnapshots[] = "Snapshots";                  // up to 31, now "Bookmarks"
inline constexpr char kLegacyPropertyRegions[] = "PropertyRegions";      // 29 and 30

// Type names of older versions.
inline constexpr char kLegacySnapshot[] = "Snapshot";
inline constexpr char kLegacyPropertyRegion[] = "PropertyRegion";
inline constexpr char kLegacyPropertyValueRegion[] = "PropertyValueRegion";
inline constexpr char kLegacyComponentAnalysis[] = "ComponentAnalysis";

// Child names of older versions.
inline constexpr char kLegacyComponentAnalysisToProjectTo[] = "ComponentAnalysisToProjectTo";
inline constexpr char kTargetNormValue[] = "TargetNormValue";

// Meta-information keys written by the analyses.
inline constexpr char kInputDataPrefix[] = "Tool/Input Data";
inline constexpr char kInputNormalization[] = "Tool/Input Data/Normalization";
inline constexpr char kInputNormalizationId[] = "Tool/Input Data/NormalizationID";
inline constexpr char kParameterNormalization[] = "Tool/Parameters/Normalization";
inline constexpr char kParameterAlgorithm[] = "Tool/Parameters/Algorithm";
inline constexpr char kParameterIntervalProcessingMode[] = "Tool/Parameters/Interval processing mode";
inline constexpr char kParameterDenoising[] = "Tool/Parameters/Denoising";
inline constexpr char kInputMzIntervals[] = "Tool/Input Data/mz intervals";
inline constexpr char kInputCorrelateOnMzIntervals[] = "Tool/Input Data/Correlate on/m/z intervals";
inline constexpr char kCreatedFromName[] = "Created from name";
inline constexpr char kAttributesPrefix[] = "Attributes";

// Normalisation names as the analyses stored them.
inline constexpr char kTotalIonCount[] = "Total Ion Count";
inline constexpr char kRootMeanSquare[] = "Root Mean Square";
inline constexpr char kMedian[] = "Median";
inline constexpr char kNoNormalizationParameter[] = "none";
inline constexpr char kMaximumMode[] = "Maximum";

// Marks of the normalisation repair.
inline constexpr char kPotentiallyInvalidSuffix[] = " (potentially invalid)";
inline constexpr char kRepairedCopySuffix[] = "fixed";

}  // namespace tavri::ms::storage::hdf5
