# Empty compiler generated dependencies file for nestanova_driver.
# This may be replaced when dependencies are built.
