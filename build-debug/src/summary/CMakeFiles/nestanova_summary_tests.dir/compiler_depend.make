# Empty compiler generated dependencies file for nestanova_summary_tests.
# This may be replaced when dependencies are built.
