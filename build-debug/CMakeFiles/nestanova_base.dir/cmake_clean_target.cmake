file(REMOVE_RECURSE
  "libnestanova_base.a"
)
