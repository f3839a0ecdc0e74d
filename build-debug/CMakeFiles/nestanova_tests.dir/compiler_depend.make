# Empty compiler generated dependencies file for nestanova_tests.
# This may be replaced when dependencies are built.
