// Runner: see runner.h
