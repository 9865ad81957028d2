kelplay_bench(dump_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dump_bench.cpp
  DEPS kelmo_dump testkit_kelmo testkit_dump)
