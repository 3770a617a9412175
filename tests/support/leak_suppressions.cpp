// The leak checker asks every program built with it for its default options before main; a
// program built without it never calls this.
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" OLVENAR_LSAN_SUPPRESSIONS;
}
