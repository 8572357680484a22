# The tests across processes start test_xpeer on their machine root.
add_dependencies(test_platform test_xpeer)
