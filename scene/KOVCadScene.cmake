# CAD parts through Open CASCADE (Debian: libocct-data-exchange-dev, libocct-ocaf-dev,
# libocct-modeling-algorithms-dev, libocct-foundation-dev): the STEP and IGES readers, the
# checks of their text, the meshes made for a picture's resolution. The document framework links
# the visualization module (TKV3d), which the data exchange package brings along.
find_package(OpenCASCADE REQUIRED COMPONENTS FoundationClasses ModelingData ModelingAlgorithms
  Visualization ApplicationFramework DataExchange)
set(KOV_OCCT_LIBRARIES TKXDESTEP TKXDEIGES TKXCAF TKLCAF TKCAF TKSTEP TKIGES TKXSBase TKMesh TKTopAlgo
  TKGeomAlgo TKBRep TKG3d TKG2d TKGeomBase TKMath TKernel)
