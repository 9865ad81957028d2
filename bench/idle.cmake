kelplay_bench(idle_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/idle_bench.cpp
  DEPS kelplay_app testkit testkit_kelmo testkit_kelmo_battle testkit_classic)
