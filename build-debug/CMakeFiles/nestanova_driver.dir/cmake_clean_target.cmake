file(REMOVE_RECURSE
  "libnestanova_driver.a"
)
