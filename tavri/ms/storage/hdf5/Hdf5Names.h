#pragma once

// Names of the project file (schema version 32): type names of object groups, collections,
// datasets and attributes. Compared byte for byte; several differ only in case. Each text is
// defined here once, whatever roles it plays.

namespace tavri::ms::storage::hdf5 {

// Type names: the "type" attribute of every object group.
inline constexpr char kSpectraGroup[] = "SpectraGroup";
inline constexpr char kSamplePositions[] = "SamplePositions";  // also its collection and dataset
inline constexpr char kRegistration[] = "Registration";
inline constexpr char kOpticalImage[] = "OpticalImage";
inline constexpr char kRegion[] = "Region";
inline constexpr char kAttributeRegion[] = "AttributeRegion";
inline constexpr char kAttributeValueRegion[] = "AttributeValueRegion";
inline constexpr char kMzRange[] = "MzRange";
inline constexpr char kThresholdMzRange[] = "ThresholdMzRange";
inline constexpr char kHypothesisTestMzRange[] = "HypothesisTestMzRange";
inline constexpr char kCorrelationMzRange[] = "CorrelationMzRange";
inline constexpr char kPeakList[] = "PeakList";
inline constexpr char kLabels[] = "Labels";  // also its collection and the labels dataset
inline constexpr char kInteractiveLabels[] = "InteractiveLabels";
inline constexpr char kPca[] = "PCA";
inline constexpr char kNmf[] = "NMF";
inline constexpr char kPlsa[] = "PLSA";
inline constexpr char kLda[] = "LDA";
inline constexpr char kSvm[] = "SVM";
inline constexpr char kLdaModel[] = "LdaModel";
inline constexpr char kSvmModel[] = "SvmModel";
inline constexpr char kStructuralSvmModel[] = "StructuralSvmModel";
inline constexpr char kBinarySvmModel[] = "BinarySvmModel";
inline constexpr char kMeanSpectrum[] = "MeanSpectrum";
inline constexpr char kNormalization[] = "Normalization";
inline constexpr char kBookmark[] = "Bookmark";

// Top level of a storage root.
inline constexpr char kSpectraGroups[] = "SpectraGroups";
inline constexpr char kRegistrations[] = "Registrations";
inline constexpr char kOpticalImages[] = "OpticalImages";
inline constexpr char kMzRanges[] = "MzRanges";
inline constexpr char kComponentAnalyses[] = "ComponentAnalyses";
inline constexpr char kClassificationModels[] = "ClassificationModels";
inline constexpr char kMeanSpectra[] = "MeanSpectra";
inline constexpr char kAttributeRegions[] = "AttributeRegions";
inline constexpr char kBookmarks[] = "Bookmarks";
inline constexpr char kRegions[] = "Regions";  // the root region; also the members of a value region
inline constexpr char kStorageSnapshots[] = "StorageSnapshots";
inline constexpr char kVersion[] = "Version";
inline constexpr char kMeasurementRasterIndices[] = "MeasurementRasterIndices";
inline constexpr char kNormalizations[] = "Normalizations";  // inside a spectra group

// Fixed ids of the objects a new project starts with.
inline constexpr char kInitialMeasurement[] = "InitialMeasurement";  // the spectra group
inline constexpr char kGlobalMassAxis[] = "GlobalMassAxis";          // in "SamplePositions"

// Attributes of the root group.
inline constexpr char kNSpots[] = "nSpots";
inline constexpr char kCompressed[] = "Compressed";
inline constexpr char kIntervalWidth[] = "IntervalWidth";
inline constexpr char kIntervalWidthMode[] = "IntervalWidthMode";
inline constexpr char kIntervalProcessingMode[] = "IntervalProcessingMode";  // also a dataset
inline constexpr char kAxisType[] = "AxisType";
inline constexpr char kTagDictionary[] = "TagDictionary";
inline constexpr char kGlobalAttributes[] = "GlobalAttributes";
inline constexpr char kStorageMigrations[] = "StorageMigrations";

// Attributes of object groups.
inline constexpr char kType[] = "type";
inline constexpr char kName[] = "name";
inline constexpr char kDate[] = "Date";
inline constexpr char kTags[] = "Tags";
inline constexpr char kColor[] = "Color";
inline constexpr char kArea[] = "Area";
inline constexpr char kRasters[] = "Rasters";  // attribute of regions; group of a registration
inline constexpr char kImageTypeTag[] = "imageType";  // on stored images
inline constexpr char kDimensions[] = "Dimensions";
inline constexpr char kInitial[] = "Initial";

// Datasets and groups inside an object's group.
inline constexpr char kAlphas[] = "Alphas";
inline constexpr char kBaseVectors[] = "BaseVectors";  // binary SVM model
inline constexpr char kBASEVECTORS[] = "BASEVECTORS";  // component analyses
inline constexpr char kBeta[] = "Beta";
inline constexpr char kGamma[] = "Gamma";
inline constexpr char kCOEFFICIENTS[] = "COEFFICIENTS";  // component analyses
inline constexpr char kCoefficients[] = "Coefficients";  // LDA model
inline constexpr char kCoordinates[] = "Coordinates";
inline constexpr char kGroup[] = "Group";
inline constexpr char kGroups[] = "Groups";
inline constexpr char kGroupMeans[] = "GroupMeans";
inline constexpr char kImageData[] = "ImageData";
inline constexpr char kImageTypeDataset[] = "ImageType";  // string dataset of an optical image
inline constexpr char kImages[] = "images";
inline constexpr char kSpectra[] = "spectra";
inline constexpr char kIndex[] = "Index";
inline constexpr char kIndices[] = "Indices";
inline constexpr char kInfo[] = "info";
inline constexpr char kIntensities[] = "Intensities";
inline constexpr char kJoinConsecutiveBins[] = "joinConsecutiveBins";
inline constexpr char kLatent[] = "Latent";
inline constexpr char kLoadings[] = "Loadings";
inline constexpr char kMeans[] = "Means";
inline constexpr char kMergeList[] = "MergeList";
inline constexpr char kNormalizationId[] = "NormalizationId";
inline constexpr char kParameter[] = "Parameter";
inline constexpr char kPixelToWorld[] = "PixelToWorld";
inline constexpr char kPolygonOffsets[] = "PolygonOffsets";
inline constexpr char kPolygonPoints[] = "PolygonPoints";
inline constexpr char kPValues[] = "pValues";
inline constexpr char kPValueThreshold[] = "pValueThreshold";
inline constexpr char kRange[] = "Range";
inline constexpr char kRegionId[] = "RegionId";
inline constexpr char kSamplePositionsId[] = "SamplePositionsId";
inline constexpr char kScalingOffset[] = "ScalingOffset";
inline constexpr char kScalingQuotient[] = "ScalingQuotient";
inline constexpr char kScores[] = "Scores";
inline constexpr char kSkyline[] = "Skyline";
inline constexpr char kVariances[] = "Variances";
inline constexpr char kSmoothingStrength[] = "SmoothingStrength";
inline constexpr char kSpotList[] = "SpotList";
inline constexpr char kSpotSizes[] = "SpotSizes";
inline constexpr char kTargetValue[] = "TargetValue";
inline constexpr char kValues[] = "Values";
inline constexpr char kThreshold[] = "threshold";
inline constexpr char kThresholdMode[] = "thresholdMode";
inline constexpr char kTransform[] = "Transform";
inline constexpr char kWorld2Px[] = "World2Px";
inline constexpr char kValueType[] = "ValueType";
inline constexpr char kWeights[] = "Weights";

// Marks and special values.
inline constexpr char kDeleted[] = "DELETED";  // = "true" on a removed mean spectrum a snapshot still shares
inline constexpr char kAffectedByBug[] = "affected by bug";
inline constexpr char kAffectedByBugTicket[] = "TVL-2896";
inline constexpr char kTagLinkPrefix[] = "__taglink__";  // a tag value kept in a string dataset
inline constexpr char kNoNormalization[] = "noNormalization";

}  // namespace tavri::ms::storage::hdf5
