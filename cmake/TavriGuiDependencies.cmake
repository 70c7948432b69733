# The GUI's packages, all from Debian 12. Found only for the GUI targets: the core library
# (tavri/) links none of them.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Svg Test
  LinguistTools)   # lrelease: the translation is compiled from its .ts file
# After HDF5 (TavriDependencies): VTK brings the MPI build of HDF5 along; the serial one holds.
find_package(VTK 9.1 REQUIRED COMPONENTS CommonCore CommonDataModel CommonExecutionModel
  RenderingCore RenderingOpenGL2 RenderingFreeType RenderingAnnotation RenderingContext2D
  RenderingContextOpenGL2 RenderingVolumeOpenGL2 InteractionStyle InteractionWidgets
  GUISupportQt RenderingQt ChartsCore ViewsContext2D IOImage IOMovie IOOggTheora ImagingCore ImagingSources
  FiltersCore FiltersSources
  ImagingGeneral ImagingMath ImagingMorphological ImagingHybrid FiltersGeneral FiltersGeometry FiltersExtraction
  CommonTransforms CommonMath)
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips-cpp)
find_package(X11 REQUIRED)   # X11::X11: the keyboard state
find_package(Freetype REQUIRED)   # Freetype::Freetype: the library under VTK's text tools
find_package(TBB REQUIRED)   # TBB::tbb: the thread pool under VTK's parallel loops
