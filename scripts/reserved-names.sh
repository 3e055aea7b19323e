# Sourced by the release scripts. reserved_host HOST is true when HOST lies under a name that
# is reserved never to reach anybody (RFC 2606 and RFC 6761: .example, .invalid, .test,
# .localhost, and the example.com, .net and .org domains), so that no release names it.
reserved_host() {
  _host=$(printf '%s' "$1" | tr 'A-Z' 'a-z')
  _host=${_host%.}
  case $_host in
    example | *.example | invalid | *.invalid | test | *.test | localhost | *.localhost | \
      example.com | *.example.com | example.net | *.example.net | example.org | *.example.org)
      return 0
      ;;
  esac
  return 1
}
