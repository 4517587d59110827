/* The floor the game is measured against: a bare window that compiles one shader and draws one
   triangle a frame at about 60 frames a second. floor_draw [WIDTHxHEIGHT] [frames, 0: until quit] */
#include <SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>

static const char* kVs = "#version 300 es\nvoid main(){vec2 p[3]=vec2[](vec2(-.5,-.5),vec2(.5,-.5),"
                         "vec2(0,.5));gl_Position=vec4(p[gl_VertexID],0,1);}";
static const char* kFs = "#version 300 es\nprecision mediump float;out vec4 c;void main(){c=vec4(1,.5,0,1);}";

static GLuint Shader(GLenum type, const char* text) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, NULL);
  glCompileShader(s);
  return s;
}

int main(int argc, char** argv) {
  int w = 540, h = 960;
  long frames = argc > 2 ? atol(argv[2]) : 0, drawn = 0;
  if (argc > 1 && sscanf(argv[1], "%dx%d", &w, &h) != 2) return fprintf(stderr, "size WxH\n"), 2;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fprintf(stderr, "%s\n", SDL_GetError()), 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_Window* win = SDL_CreateWindow("floor-draw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     w, h, SDL_WINDOW_OPENGL);
  if (!win || !SDL_GL_CreateContext(win)) return fprintf(stderr, "%s\n", SDL_GetError()), 1;
  SDL_GL_SetSwapInterval(0); /* paced by the clock below, as the game paces itself */
  GLuint p = glCreateProgram(), vao;
  glAttachShader(p, Shader(GL_VERTEX_SHADER, kVs));
  glAttachShader(p, Shader(GL_FRAGMENT_SHADER, kFs));
  glLinkProgram(p);
  glGenVertexArrays(1, &vao);
  Uint64 next = SDL_GetPerformanceCounter();
  for (int quit = 0; !quit && (frames == 0 || drawn < frames);) {
    Uint64 start = SDL_GetPerformanceCounter();
    for (SDL_Event e; SDL_PollEvent(&e);) quit |= e.type == SDL_QUIT;
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(p);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(win);
    if (++drawn == 1) puts("first-frame"), fflush(stdout);
    if (SDL_GetPerformanceCounter() >= next) {
      printf("frames-drawn %ld\n", drawn), fflush(stdout);
      next += SDL_GetPerformanceFrequency();
    }
    double ms = 1000.0 * (double)(SDL_GetPerformanceCounter() - start) / (double)SDL_GetPerformanceFrequency();
    if (ms < 1000.0 / 60) SDL_Delay((Uint32)(1000.0 / 60 - ms));
  }
  printf("frames-drawn %ld\n", drawn);
  SDL_Quit();
  return 0;
}
