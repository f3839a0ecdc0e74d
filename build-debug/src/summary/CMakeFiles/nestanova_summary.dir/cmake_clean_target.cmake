file(REMOVE_RECURSE
  "libnestanova_summary.a"
)
