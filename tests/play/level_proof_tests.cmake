# Read by ctest, not by cmake: one proof test per level in data/levels/ as the folder is at the
# run, so a level added without its proof fails at the next ctest, whether anything was rebuilt
# or not. Set before this is included: LEVELS (the folder), PROGRAM, RUN_DIR.
file(GLOB levels "${LEVELS}/*.lvl")
list(LENGTH levels count)
if(count EQUAL 0)
  add_test(level_proofs_NO_LEVELS level_proofs_NO_LEVELS)
  return()
endif()
foreach(n RANGE 1 ${count})
  set(name "Shipped/LevelProof.CompletesEveryLevelUpToItByItsExitWithAllBoots/level_${n}")
  add_test("${name}" "${PROGRAM}" "--gtest_filter=${name}")
  # A filter that matches nothing runs no case and would pass: that is no proof.
  set_tests_properties("${name}" PROPERTIES LABELS zabrik TIMEOUT 120
                       WORKING_DIRECTORY "${RUN_DIR}"
                       FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
endforeach()
