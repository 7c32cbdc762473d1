# kovcapture's feature edges and the table that finds them, in-process (no OpenGL).
if(TARGET kovcapture)
  kov_add_test(kovcapture_edges_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KOVFeatureEdgesTest.cpp
    LIBS kov_scene_internals)
endif()
