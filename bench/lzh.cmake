kelplay_bench(lzh_bench SOURCES lzh_bench.cpp DEPS lzh testkit)
