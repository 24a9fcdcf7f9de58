// Splash picture for the Tarvelle loader: the Tarvelle, a 19-seat twin
// turboprop, photographed air to air above a field of cumulus.
// Units are metres. The aircraft is modelled with its nose at the origin
// and the tail along +x, up +y, right wing along +z, then placed in the
// world. Rendered by render.sh.
//
// Pass Declare=Preview=1 on the command line for a quick look without the
// clouds and the indirect light.

#version 3.7;

#include "functions.inc"

#ifndef (Preview) #declare Preview = 0; #end

// ---------------------------------------------------------------------------
// Global light set-up

global_settings {
  assumed_gamma 1.0
  max_trace_level 60   // a ray may cross many cloud volumes near the horizon
  ambient_light 0
  #if (!Preview)
  radiosity {
    // Only the aircraft needs indirect light (sky above, sunlit cloud
    // below); the clouds light themselves, so the media is left out.
    pretrace_start 0.08
    pretrace_end   0.01
    count 240
    nearest_count 12
    error_bound 0.35
    recursion_limit 1
    low_error_factor 0.5
    gray_threshold 0
    brightness 1
    media off
  }
  #end
}

#default { finish { ambient 0 diffuse 0.7 } }

// Direction towards the sun: high on the left and a little behind the
// camera, so the side of the aircraft we see is lit and the clouds show
// their relief.
#declare SunDir = vnormalize(<-0.78, 0.55, -0.30>);
#declare SunCol = rgb <1.00, 0.96, 0.88>;

// ---------------------------------------------------------------------------
// Mesh helpers. Every curved part is a grid of points: rows along the part,
// columns once around its cross-section (the last column joins the first).
// Normals come from the grid itself, so the shading is smooth without a
// very fine mesh.

#macro GridMesh(P, NU, NV, TexId, TexA, TexB, TexC)
  mesh2 {
    vertex_vectors {
      NU*NV
      #for (I, 0, NU-1) #for (J, 0, NV-1) , P[I][J] #end #end
    }
    normal_vectors {
      NU*NV
      #for (I, 0, NU-1)
        #for (J, 0, NV-1)
          #local DU = P[min(I+1, NU-1)][J] - P[max(I-1, 0)][J];
          #local DV = P[I][mod(J+1, NV)] - P[I][mod(J+NV-1, NV)];
          #local N = vcross(DU, DV);
          #if (vlength(N) < 1e-12) #local N = <0, 1, 0>; #end
          , vnormalize(N)
        #end
      #end
    }
    texture_list { 3, texture { TexA } texture { TexB } texture { TexC } }
    face_indices {
      (NU-1)*NV*2
      #for (I, 0, NU-2)
        #for (J, 0, NV-1)
          #local A = I*NV + J;
          #local B = I*NV + mod(J+1, NV);
          #local C = (I+1)*NV + mod(J+1, NV);
          #local D = (I+1)*NV + J;
          #local T = TexId[I][J];
          , <A, B, C>, T, <A, C, D>, T
        #end
      #end
    }
  }
#end

// A round-ish body (fuselage, nacelle, spinner) from X0 to X1 along +x.
// Prof(x) gives <top, bottom, half width> of the cross-section at x; Ex > 2
// squares the section off a little.
#macro Body(Prof, X0, X1, NU, NV, Ex, Tex)
  #local P = array[NU][NV];
  #local TI = array[NU][NV];
  #for (I, 0, NU-1)
    // stations crowd towards both ends, where the shape changes fastest
    #local X = X0 + (X1 - X0)*(1 - cos(pi*I/(NU-1)))/2;
    #local S = Prof(X);
    #local Yc = (S.x + S.y)/2;
    #local Hh = max((S.x - S.y)/2, 0.002);
    #local Hw = max(S.z, 0.002);
    #for (J, 0, NV-1)
      #local Th = 2*pi*J/NV;
      #local C = cos(Th);
      #local Sn = sin(Th);
      #local Zs = (C < 0 ? -1 : 1)*pow(abs(C), 2/Ex);
      #local Ys = (Sn < 0 ? -1 : 1)*pow(abs(Sn), 2/Ex);
      #declare P[I][J] = <X, Yc + Hh*Ys, Hw*Zs>;
      #declare TI[I][J] = 0;
    #end
  #end
  GridMesh(P, NU, NV, TI, Tex, Tex, Tex)
#end

// Point on a NACA four-digit section, chord 1. S runs 0..1 from the
// trailing edge along the lower side to the nose and back along the top.
#macro Section(S, T, M, Pc)
  #local Xc = (1 + cos(2*pi*S))/2;
  #local Yt = 5*T*(0.2969*sqrt(Xc) - 0.1260*Xc - 0.3516*Xc*Xc
                   + 0.2843*Xc*Xc*Xc - 0.1036*Xc*Xc*Xc*Xc);
  #if (M = 0)
    #local Ym = 0;
  #elseif (Xc < Pc)
    #local Ym = M/(Pc*Pc)*(2*Pc*Xc - Xc*Xc);
  #else
    #local Ym = M/((1-Pc)*(1-Pc))*((1 - 2*Pc) + 2*Pc*Xc - Xc*Xc);
  #end
  <Xc, Ym + (S < 0.5 ? -1 : 1)*Yt, 0>
#end

// A wing-like surface: root at z = 0 with its leading edge at the origin,
// span along +z. Sweep is that of the leading edge, Dih the dihedral, Twist
// the nose-down twist at the tip, all in degrees. The tip is rounded by
// thinning the last stations to nothing. Faces between Boot0 and Boot1
// (span) near the leading edge get TexB: the black de-icing boots. Between
// Hinge0 and Hinge1 a thin line of TexC at Hinge (fraction of the chord)
// marks the gap in front of the flaps, ailerons or rudder.
#macro Surface(Span, RootC, TipC, RootT, TipT, Camb, Sweep, Dih, Twist,
               Boot0, Boot1, Hinge, Hinge0, Hinge1, TexA, TexB, TexC)
  #local NU = 40;
  #local NV = 96;
  // the columns nearest the hinge line on the lower and the upper side
  #local HingeS = acos(2*Hinge - 1)/(2*pi);
  #local HingeLo = floor(HingeS*NV);
  #local HingeHi = floor((1 - HingeS)*NV);
  #local P = array[NU][NV];
  #local TI = array[NU][NV];
  #local Round = min(0.25, 0.12*Span);
  #for (I, 0, NU-1)
    #local F = I/(NU-1);
    // half of the stations are spent on the rounded tip
    #if (I < NU/2)
      #local Z = (Span - Round)*F*2;
      #local Thin = 1;
    #else
      #local G = (I - NU/2 + 1)/(NU - NU/2);
      #local Z = Span - Round + Round*sin(G*pi/2);
      #local Thin = cos(G*pi/2);
      #local Thin = sqrt(max(Thin, 0));
    #end
    #local Zf = Z/Span;
    #local Ch = RootC + (TipC - RootC)*Zf;
    #local Th = RootT + (TipT - RootT)*Zf;
    #local Le = <Z*tan(radians(Sweep)), Z*tan(radians(Dih)), Z>;
    #for (J, 0, NV-1)
      #local Q = Section(J/NV, Th, Camb, 0.4);
      #local Q = <Q.x, Q.y*Thin, 0>*Ch;
      #local Q = vrotate(Q, <0, 0, Twist*Zf>);
      #declare P[I][J] = Le + Q;
      #local Nose = (J/NV > 0.42 & J/NV < 0.58);
      #local OnHinge = ((J = HingeLo | J = HingeLo - 1 | J = HingeHi | J = HingeHi + 1)
                       & Z >= Hinge0 & Z <= Hinge1);
      #declare TI[I][J] = ((Nose & Z >= Boot0 & Z <= Boot1) ? 1 : (OnHinge ? 2 : 0));
    #end
  #end
  GridMesh(P, NU, NV, TI, TexA, TexB, TexC)
#end

// ---------------------------------------------------------------------------
// Materials

#declare PaintFinish = finish {
  diffuse 0.72
  specular 0.35 roughness 0.012
  reflection { 0.02, 0.10 falloff 3 }
  conserve_energy
}
#declare White = texture {
  pigment { rgb <0.80, 0.81, 0.82> }
  finish { PaintFinish }
  normal { granite 0.015 scale 0.6 }   // faint waviness of real skin
}
#declare Belly = texture {
  pigment { rgb <0.50, 0.51, 0.53> }
  finish { PaintFinish }
}
#declare Navy = texture {
  pigment { rgb <0.025, 0.06, 0.20> }
  finish { PaintFinish }
}
#declare Teal = texture {
  pigment { rgb <0.02, 0.30, 0.34> }
  finish { PaintFinish }
}
#declare Glass = texture {
  pigment { rgb <0.012, 0.016, 0.022> }
  finish {
    diffuse 0.1
    specular 0.9 roughness 0.002
    reflection { 0.12, 0.6 falloff 2.5 }
  }
}
#declare Rubber = texture {
  pigment { rgb 0.018 }
  finish { diffuse 0.5 specular 0.15 roughness 0.04 }
}
#declare Seam = texture {
  pigment { rgb <0.48, 0.49, 0.50> }
  finish { diffuse 0.6 }
}
#declare Metal = texture {
  pigment { rgb <0.35, 0.35, 0.36> }
  finish { diffuse 0.5 specular 0.6 roughness 0.01 metallic reflection { 0.2 metallic } }
}

// ---------------------------------------------------------------------------
// Fuselage. Profile: nose cone, cockpit, a straight cabin and an upswept
// tail cone ending under the fin.

#declare FusProf = spline {
  cubic_spline
  -0.10, <-0.16, -0.26, 0.00>
   0.00, <-0.20, -0.26, 0.02>
   0.08, <-0.06, -0.36, 0.15>
   0.30, < 0.07, -0.48, 0.29>
   0.70, < 0.20, -0.62, 0.45>
   1.30, < 0.33, -0.74, 0.61>
   1.95, < 0.45, -0.81, 0.73>
   2.40, < 0.66, -0.84, 0.80>
   2.85, < 0.86, -0.85, 0.855>
   3.40, < 0.94, -0.85, 0.88>
   4.20, < 0.95, -0.85, 0.88>
  11.00, < 0.95, -0.85, 0.88>
  12.00, < 0.94, -0.74, 0.86>
  13.20, < 0.91, -0.45, 0.77>
  14.50, < 0.86, -0.08, 0.60>
  15.70, < 0.81,  0.25, 0.38>
  16.60, < 0.76,  0.48, 0.17>
  17.05, < 0.72,  0.62, 0.02>
  17.20, < 0.72,  0.66, 0.00>
}

// Paint scheme as a function of position on the skin:
// 0 white, 0.05 grey belly, 0.15 panel seam, 1/3 thin teal stripe, 2/3
// navy cheat line, 1 glazing.
#declare WinX0 = 3.95;   // first cabin window, centre of its bay
#declare WinPitch = 0.80;
#declare WinCount = 9;
#declare F_CabinWin = function(x, y, z) {
  select((x - (WinX0 - WinPitch/2))*(x - (WinX0 + (WinCount - 0.5)*WinPitch)),
    select(pow((mod(x - (WinX0 - WinPitch/2), WinPitch) - WinPitch/2)/0.17, 4)
           + pow((y - 0.30)/0.17, 4) - 1, 1, 0),
    0)
}
// Cockpit: two front panels on the sloping nose split by a post, then a side
// window each side behind a frame post.
#declare F_Cockpit = function(x, y, z) {
  select((x - 2.05)*(x - 3.15),
    select(y - (0.30 + 0.06*(x - 2.05)), 0,
      select(y - 0.80,
        select(abs(z) - 0.035, 0,
          select((x - 2.62)*(x - 2.70), 0, 1)),
        0)),
    0)
}
#declare F_Stripe = function(x, y, z) {
  // the stripes climb with the tail cone so they stay on its side
  select(x - 12, 0, (x - 12)*0.16)
}
// Outline of the emergency exit around the third window on the right.
#declare ExitX = WinX0 + 2*WinPitch;
#declare F_Door = function(x, y, z) {
  select(-z, select((x - (ExitX - 0.30))*(x - (ExitX + 0.30)), select((y + 0.12)*(y - 0.62),
    select((x - (ExitX - 0.275))*(x - (ExitX + 0.275)), select((y + 0.095)*(y - 0.595), 0, 0.15), 0.15),
    0), 0), 0)
}
#declare F_Livery = function(x, y, z) {
  max(F_CabinWin(x, y, z), F_Cockpit(x, y, z), F_Door(x, y, z),
      select((y - (-0.23 + F_Stripe(x, y, z)))*(y - (-0.07 + F_Stripe(x, y, z))), 2/3, 0),
      select((y - (-0.025 + F_Stripe(x, y, z)))*(y - (0.005 + F_Stripe(x, y, z))), 1/3, 0),
      // light grey belly, which hides the grime of the runway
      select(y - (-0.50 + 1.1*F_Stripe(x, y, z)), 0.05, 0))
}
#declare FusTex = texture {
  function { F_Livery(x, y, z) }
  texture_map {
    [0.00 White] [0.03 White]
    [0.03 Belly] [0.08 Belly]
    [0.08 Seam]  [0.25 Seam]
    [0.25 Teal]  [0.50 Teal]
    [0.50 Navy]  [0.85 Navy]
    [0.85 Glass] [1.00 Glass]
  }
}

#declare Fuselage = Body(FusProf, 0.0, 17.05, 140, 72, 2.15, FusTex)

// ---------------------------------------------------------------------------
// Wing: low, straight tapered, 6 degrees dihedral, 17.6 m span.

#declare WingLE = <6.30, -0.60, 0>;
#declare WingSpan = 8.8;
#declare WingRootC = 2.50;
#declare WingTipC = 1.10;
#declare WingSweep = 2.0;
#declare WingDih = 6.0;
#declare HalfWing = object {
  Surface(WingSpan, WingRootC, WingTipC, 0.16, 0.12, 0.02, WingSweep, WingDih,
          2.0, 1.0, 8.5, 0.74, 0.95, 8.3, White, Rubber, Seam)
  translate WingLE
}

// Leading edge of the wing at a given span station.
#macro WingLEAt(Z)
  (WingLE + <Z*tan(radians(WingSweep)), Z*tan(radians(WingDih)), Z>)
#end

// Navigation light at the tip: red on the left, green on the right.
#macro TipLight(Col)
  sphere {
    WingLEAt(WingSpan - 0.05) + <0.35, 0, 0>, 0.06
    texture { pigment { Col } finish { emission 0.8 diffuse 0.2 specular 0.8 roughness 0.002 } }
  }
#end

// ---------------------------------------------------------------------------
// Engine nacelle, spinner and the propeller turning too fast to see.

#declare NacProf = spline {
  cubic_spline
  -0.10, < 0.20, -0.20, 0.20>
   0.00, < 0.23, -0.25, 0.23>
   0.35, < 0.33, -0.45, 0.32>
   1.10, < 0.40, -0.52, 0.38>
   2.20, < 0.42, -0.53, 0.40>
   3.10, < 0.40, -0.50, 0.38>
   4.10, < 0.29, -0.38, 0.29>
   4.90, < 0.10, -0.16, 0.10>
   5.15, < 0.00, -0.04, 0.01>
   5.30, < 0.00, -0.02, 0.00>
}
#declare SpinProf = spline {
  cubic_spline
  -0.10, < 0.00,  0.00, 0.00>
   0.00, < 0.005, -0.005, 0.005>
   0.10, < 0.10, -0.10, 0.10>
   0.30, < 0.18, -0.18, 0.18>
   0.60, < 0.23, -0.23, 0.23>
   0.75, < 0.235, -0.235, 0.235>
   0.85, < 0.235, -0.235, 0.235>
}
#declare PropR = 1.30;
// Four blades smeared by the shutter into faint sectors, denser near the
// hub, with a lighter band where the painted tips run.
#declare F_PropBlur = function(x, y, z) {
  (0.30 + 0.70*pow(0.5 + 0.5*cos(4*atan2(z, y) + 1.2*sqrt(y*y + z*z)/PropR), 3))
  * (1 - pow(sqrt(y*y + z*z)/PropR, 6))
  * 0.9
}
#declare PropDisc = disc {
  <0, 0, 0>, x, PropR, 0.20
  hollow   // let haze and cloud behind show through
  pigment {
    function { F_PropBlur(x, y, z) }
    color_map {
      [0.0 rgbt <0.09, 0.09, 0.10, 0.88>]
      [0.3 rgbt <0.06, 0.06, 0.07, 0.72>]
      [1.0 rgbt <0.04, 0.04, 0.05, 0.45>]
    }
  }
  finish { diffuse 0.6 specular 0.1 roughness 0.05 }
}
#declare PropTips = disc {
  <0, 0, 0>, x, PropR, PropR - 0.10
  hollow
  pigment { rgbt <0.75, 0.70, 0.20, 0.93> }
  finish { diffuse 0.6 }
  translate <-0.005, 0, 0>
}
// Exhaust leaves a faint grey-brown streak along the nacelle sides.
#declare NacTex = texture {
  pigment {
    function {
      0.7*min(1, max(0, 1 - (x - 1.75)/2.8)) * min(1, max(0, (x - 1.72)*5))
      * exp(-pow((y - 0.04)/0.13, 2)) * min(1, max(0, (abs(z) - 0.18)*6))
    }
    color_map { [0 rgb <0.80, 0.81, 0.82>] [1 rgb <0.36, 0.34, 0.31>] }
  }
  finish { PaintFinish }
}
#declare Engine = union {
  Body(NacProf, 0.0, 5.15, 70, 56, 2.2, NacTex)
  // intake lip under the spinner
  sphere { 0, 1 scale <0.35, 0.10, 0.16> translate <0.55, -0.44, 0> texture { Metal } }
  // exhaust stubs on both sides
  #for (S, -1, 1, 2)
    cylinder { 0, <0.35, 0.02, S*0.10>, 0.085 translate <1.45, 0.02, S*0.31>
      texture { pigment { rgb 0.03 } finish { diffuse 0.4 specular 0.4 roughness 0.02 } } }
  #end
  object { Body(SpinProf, 0.0, 0.85, 24, 40, 2.0, White) translate <-0.75, 0, 0> }
  object { PropDisc translate <-0.45, 0, 0> }
  object { PropTips translate <-0.45, 0, 0> }
}

// Nacelle centre line sits on the wing at this span station.
#declare EngZ = 2.90;
#macro EnginePlace(Side)
  object {
    Engine
    translate <WingLEAt(EngZ).x - 2.30, WingLEAt(EngZ).y + 0.06, Side*EngZ>
  }
#end

// ---------------------------------------------------------------------------
// Tail: swept fin with a dorsal fillet and a T-tail on top.

#declare Fin = object {
  Surface(2.75, 3.2, 1.45, 0.12, 0.11, 0, 38, 0, 0, 0.4, 2.7, 0.68, 0.3, 2.55,
          White, Rubber, Seam)
  rotate <-90, 0, 0>   // span from +z to +y
  translate <13.15, 0.45, 0>
}
#declare Fillet = object {
  Surface(0.75, 4.8, 3.0, 0.08, 0.10, 0, 68, 0, 0, 99, 99, 0.5, 99, 99,
          White, White, White)
  rotate <-90, 0, 0>
  translate <11.6, 0.60, 0>
}
#declare TailTop = <13.15 + 2.75*tan(radians(38)), 0.45 + 2.75, 0>;
#declare HalfTail = object {
  Surface(3.25, 1.50, 0.78, 0.11, 0.10, 0, 20, -2, 0, 0.2, 3.1, 0.66, 0.25, 3.05,
          White, Rubber, Seam)
  translate TailTop + <0.00, -0.05, 0>
}
// fairing where the tailplane sits on the fin
#declare BulletProf = spline {
    cubic_spline
    -0.1, <0, 0, 0>
     0.0, <0.01, -0.01, 0.01>
     0.4, <0.11, -0.11, 0.11>
     1.3, <0.14, -0.14, 0.14>
     1.9, <0.07, -0.07, 0.07>
     2.1, <0.00, -0.00, 0.00>
     2.2, <0, 0, 0>
}
#declare TailBullet = object {
  Body(BulletProf, 0, 2.1, 30, 32, 2.0, White)
  translate TailTop + <-0.25, -0.02, 0>
}

// ---------------------------------------------------------------------------
// The whole aircraft in its own frame.

#declare Aircraft = union {
  object { Fuselage }
  object { HalfWing }
  object { HalfWing scale <1, 1, -1> }
  EnginePlace(1)
  EnginePlace(-1)
  object { Fin }
  object { Fillet }
  object { HalfTail }
  object { HalfTail scale <1, 1, -1> }
  object { TailBullet }
  TipLight(rgb <0.05, 1.0, 0.1>)
  object { TipLight(rgb <1.0, 0.05, 0.02>) scale <1, 1, -1> }
  // belly fairing where the wing passes under the cabin
  sphere { 0, 1 scale <1.9, 0.30, 0.78> translate <7.45, -0.72, 0> texture { White } }
  // antennas
  box { <-0.12, 0, -0.012>, <0.12, 0.28, 0.012> rotate z*-25 translate <6.0, 0.93, 0> texture { White } }
  box { <-0.08, -0.18, -0.01>, <0.08, 0, 0.01> rotate z*20 translate <9.5, -0.84, 0> texture { White } }
  // turn about a point near the wing, roughly the middle of the aircraft
  translate <-8.0, 0, 0>
  hollow   // so what is seen through the propeller discs keeps its haze
}

// Placed in flight: heading right and towards the camera, nose a little up
// as in cruise, banked gently so the camera sees the top of the wings.
#declare Attitude = transform {
  rotate <8, 0, 0>    // bank
  rotate <0, 0, -2>   // nose up
  rotate <0, 236, 0>  // heading
}

light_group {
  object { Aircraft transform { Attitude } }
  // The sun again, but soft-edged and only for the aircraft, so the
  // shadow of wing and nacelles on the skin is not knife-sharp.
  light_source {
    SunDir*1000 SunCol*1.55
    area_light <30, 0, 0>, <0, 0, 30>, 5, 5
    adaptive 1 jitter circular orient
  }
  #if (Preview)
  // without radiosity: sky from above and sunlit cloud from below
  light_source { <0, 1000, 0> rgb <0.30, 0.38, 0.50> shadowless }
  light_source { <200, -1000, -300> rgb <0.42, 0.42, 0.44> shadowless }
  #end
  global_lights off
}

// The sun for the ground. Clouds make their own light, and their shadows on
// the ground are painted on, so no shadow rays are needed.
light_source {
  SunDir*1e6 SunCol*1.5
  parallel point_at <0, 0, 0>
  shadowless
  media_interaction off
}

// ---------------------------------------------------------------------------
// Camera: a normal lens from an aircraft flying alongside, a little higher.

// From 34 m off, 8 degrees above the aircraft, looking down 5 degrees: the
// horizon then runs just under the name and the aircraft sits below it.
#declare CamD = 34;
#declare CamAt = <0, CamD*tan(radians(8)), -CamD>;
camera {
  perspective
  location CamAt
  look_at <-0.2, CamAt.y - CamD*tan(radians(5)), 0>
  right x*640/445
  angle 36
}

// ---------------------------------------------------------------------------
// Sky: deep blue overhead, pale and hazy towards the horizon. Below the
// horizon it is the bright tone of sunlit cloud for the indirect light.

sky_sphere {
  pigment {
    gradient y
    color_map {
      [0.000 rgb <0.78, 0.80, 0.82>]
      [0.500 rgb <0.50, 0.58, 0.72>]
      [0.510 rgb <0.36, 0.48, 0.70>]
      [0.550 rgb <0.23, 0.37, 0.66>]
      [0.640 rgb <0.13, 0.25, 0.56>]
      [1.000 rgb <0.05, 0.12, 0.40>]
    }
    scale 2 translate -y
  }
}

// ---------------------------------------------------------------------------
// Haze. The sky colours already hold the air's own glow, so a fog over
// everything would wash the blue out of it. Instead each cloud fades towards
// the haze colour by its distance, and a thick layer of low fog hides the
// ground under the clouds.

#declare HazeCol = rgb <0.56, 0.63, 0.75>;
#declare HazeDist = 9000;   // a cloud this far away has lost 63% of its contrast
#macro Hazed(Col, D)
  (Col + (HazeCol - Col)*(1 - exp(-D/HazeDist)))
#end
#declare GroundY = -2300;
fog {
  fog_type 2
  fog_offset -1300
  fog_alt 120
  distance 7000
  color HazeCol
}

// ---------------------------------------------------------------------------
// Cumulus. Each cloud is a volume of glowing, light-absorbing media in an
// ellipsoid, cut off flat at its middle for the base. Instead of tracing shadow rays through
// the volume, each point looks how much cloud lies a short way towards the
// sun and is coloured between sunlit white and the blue-grey of the shaded
// side. That is close to what sunlight does in a cloud, and cheap.

// Cloud density in the unit half sphere (flat base at y = 0). The large
// scales give the towers; the smaller ones use the size of the noise, whose
// smooth tops and sharp creases look like the cauliflower of a cumulus.
// Ox, Oy, Oz move the noise so no two clouds are alike; A is the cloud's
// height over its radius, which keeps the lumps round however tall the
// cloud is. The cloud stays well inside its container.
#declare F_Lumps = function(x, y, z, Ox, Oy, Oz, A) {
  0.95*(f_noise3d(x*1.6 + Ox, y*A*1.6 + Oy, z*1.6 + Oz) - 0.5)
  + 0.80*(abs(f_noise3d(x*3.7 + Oy, y*A*3.7 + Oz, z*3.7 + Ox) - 0.5) - 0.14)
}
#declare F_Detail = function(x, y, z, Ox, Oy, Oz, A) {
  0.42*(abs(f_noise3d(x*8.9 + Oz, y*A*8.9 + Ox, z*8.9 + Oy) - 0.5) - 0.14)
  + 0.18*(abs(f_noise3d(x*21 + Ox, y*A*21 + Oy, z*21 + Oz) - 0.5) - 0.14)
}
// The lumps fade out towards the container wall, so no cloud ever shows
// the sphere it is held in.
#declare F_Reach = function(x, y, z) {
  1.3*max(0, 1 - sqrt(x*x + y*y + z*z))
}
#declare F_CloudBody = function(x, y, z, Ox, Oy, Oz, A) {
  1 - 0.85*sqrt(x*x + y*y + z*z) + F_Reach(x, y, z)*F_Lumps(x, y, z, Ox, Oy, Oz, A)
}
#declare F_CloudShape = function(x, y, z, Ox, Oy, Oz, A) {
  1 - 0.85*sqrt(x*x + y*y + z*z)
  + F_Reach(x, y, z)*(F_Lumps(x, y, z, Ox, Oy, Oz, A) + F_Detail(x, y, z, Ox, Oy, Oz, A))
}
#declare F_Ramp = function(X, Y, Z, V) {
  min(1, max(0, (V - 0.42)*15))
  * min(1, max(0, Y*14))
  * min(1, max(0, (1 - sqrt(X*X + Y*Y + Z*Z))*6))
}
#declare F_CloudDens = function(x, y, z, Ox, Oy, Oz, A) {
  F_Ramp(x, y, z, F_CloudShape(x, y, z, Ox, Oy, Oz, A))
}
// The same without the fine detail, to look for shade further towards the
// sun.
#declare F_CloudCoarse = function(x, y, z, Ox, Oy, Oz, A) {
  F_Ramp(x, y, z, F_CloudBody(x, y, z, Ox, Oy, Oz, A))
}

#declare CloudSeed = seed(4217);
#ifndef (MediaSamples) #declare MediaSamples = 48; #end
#ifndef (MediaAA) #declare MediaAA = 2; #end
#declare CloudOpacity = 0.07;   // extinction per metre in thick cloud

#macro Cumulus(Pos, R, H)
  #local Ox = 100*rand(CloudSeed);
  #local Oy = 100*rand(CloudSeed);
  #local Oz = 100*rand(CloudSeed);
  #local Dist = vlength(Pos - CamAt);
  #local Asp = H/R;
  // sun direction in the cloud's unit space, steps of about 12, 40, 110,
  // 250 m: the first finds the shaded side of each small lump
  #local Ls = vnormalize(SunDir/<R, H, R>);
  #local L1 = Ls*40/vlength(Ls*<R, H, R>);
  #local L0 = L1*12/40;
  #local L0x = L0.x; #local L0y = L0.y; #local L0z = L0.z;
  #local L2 = L1*110/40;
  #local L3 = L1*250/40;
  #local L1x = L1.x; #local L1y = L1.y; #local L1z = L1.z;
  #local L2x = L2.x; #local L2y = L2.y; #local L2z = L2.z;
  #local L3x = L3.x; #local L3y = L3.y; #local L3z = L3.z;
  sphere {
    0, 1
    hollow
    no_shadow
    pigment { rgbt 1 }
    interior {
      media {
        absorption rgb CloudOpacity
        method 3 samples MediaSamples aa_level MediaAA
        density { function { F_CloudDens(x, y, z, Ox, Oy, Oz, Asp) } }
      }
      media {
        emission rgb CloudOpacity
        method 3 samples MediaSamples aa_level MediaAA
        density { function { F_CloudDens(x, y, z, Ox, Oy, Oz, Asp) } }
        density {
          function {
            min(1, max(0,
              0.85*exp(-0.7*F_CloudDens(x + L0x, y + L0y, z + L0z, Ox, Oy, Oz, Asp)
                       -2.4*(F_CloudCoarse(x + L1x, y + L1y, z + L1z, Ox, Oy, Oz, Asp)
                           + F_CloudCoarse(x + L2x, y + L2y, z + L2z, Ox, Oy, Oz, Asp)
                           + F_CloudCoarse(x + L3x, y + L3y, z + L3z, Ox, Oy, Oz, Asp)))
              + 0.35*(y - 0.35)))
          }
          color_map {
            [0.00 Hazed(rgb <0.10, 0.13, 0.20>, Dist)]
            [0.30 Hazed(rgb <0.21, 0.25, 0.34>, Dist)]
            [0.65 Hazed(rgb <0.50, 0.52, 0.56>, Dist)]
            [1.00 Hazed(rgb <0.86, 0.83, 0.77>, Dist)]
          }
        }
      }
    }
    scale <R, H, R>
    translate Pos
  }
#end

#if (!Preview)
  // A field of fair-weather cumulus whose tops are a few hundred metres
  // below the aircraft, scattered over the view out to about 15 km, with a
  // few taller ones that have grown above the rest. The volumes holding the
  // clouds must not overlap: where one starts inside another the sampling
  // of both changes and leaves a visible arc.
  #declare MaxClouds = 160;
  #declare CloudAt = array[MaxClouds];
  #declare CloudR = array[MaxClouds];
  #declare CloudH = array[MaxClouds];
  #declare NClouds = 0;
  #macro TryCloud(At, R, H)
    #local Free = true;
    #for (K, 0, NClouds - 1)
      #if (vlength((At - CloudAt[K])*<1, 0, 1>) < R + CloudR[K]) #local Free = false; #end
    #end
    #if (Free & NClouds < MaxClouds)
      #declare CloudAt[NClouds] = At;
      #declare CloudR[NClouds] = R;
      #declare CloudH[NClouds] = H;
      #declare NClouds = NClouds + 1;
    #end
  #end
  #macro Around(Dist, Az, Base)
    (CamAt*<1, 0, 1> + <Dist*sin(radians(Az)), Base, Dist*cos(radians(Az))>)
  #end
  #for (T, 0, 3)
    #declare R = 620 + 300*rand(CloudSeed);
    TryCloud(Around(3500 + 9000*rand(CloudSeed), -20 + 40*rand(CloudSeed), -880),
             R, R*(1.3 + 0.4*rand(CloudSeed)))
  #end
  #for (T, 0, 3000)
    #declare Dist = sqrt(1100*1100 + rand(CloudSeed)*(15000*15000 - 1100*1100));
    #declare R = 130 + 380*rand(CloudSeed) + Dist*0.016;
    TryCloud(Around(Dist, -26 + 52*rand(CloudSeed), -880 + 80*rand(CloudSeed)),
             R, R*(0.60 + 0.50*rand(CloudSeed)))
  #end
  #declare ShadowAt = array[NClouds];
  #declare ShadowR = array[NClouds];
  #for (K, 0, NClouds - 1)
    Cumulus(CloudAt[K], CloudR[K], CloudH[K])
    // where the sun, through this cloud, meets the ground
    #declare Mid = CloudAt[K] + <0, CloudH[K]*0.4, 0>;
    #declare ShadowAt[K] = Mid - SunDir*(Mid.y - GroundY)/SunDir.y;
    #declare ShadowR[K] = CloudR[K]*0.8;
  #end
  #debug concat("splash.pov: ", str(NClouds, 0, 0), " clouds\n")

  // Past the last single clouds the field goes on as a flat textured
  // deck, which the haze all but swallows before the horizon.
  plane {
    y, -560
    hollow
    texture {
      pigment {
        // spherical is 1 at the camera and 0 at 40 km
        spherical
        pigment_map {
          [0.00 HazeCol]
          [0.60 bozo
                color_map {
                  [0.40 rgbt <0.50, 0.55, 0.64, 1>]
                  [0.50 rgbt <0.50, 0.55, 0.64, 0.3>]
                  [0.70 Hazed(rgb <0.82, 0.82, 0.82>, 16000)]
                  [1.00 Hazed(rgb <0.95, 0.93, 0.89>, 16000)]
                }
                turbulence 0.5
                scale <900, 1, 600>/40000]
        }
        scale 40000
        translate CamAt
      }
      finish { emission 1 diffuse 0 }
    }
    clipped_by { cylinder { CamAt*<1, 0, 1> - y*1000, CamAt*<1, 0, 1>, 16000 inverse } }
  }
#end

// ---------------------------------------------------------------------------
// Ground far below the clouds: fields and woods, mostly lost in the haze,
// with the shadows of the clouds on it.

plane {
  y, GroundY
  texture {
    pigment {
      cells
      color_map {
        [0.00 rgb <0.070, 0.095, 0.035>]
        [0.35 rgb <0.110, 0.130, 0.050>]
        [0.60 rgb <0.160, 0.150, 0.080>]
        [0.80 rgb <0.085, 0.110, 0.040>]
        [1.00 rgb <0.200, 0.180, 0.110>]
      }
      warp { turbulence 0.25 }
      scale <260, 1, 340>
      rotate y*25
    }
    finish { diffuse 0.8 }
  }
  texture {
    // woods laid over the fields
    pigment {
      bozo
      color_map { [0.55 rgbt <0.03, 0.05, 0.025, 1>] [0.62 rgb <0.03, 0.05, 0.025>] }
      turbulence 0.6
      scale 900
    }
    finish { diffuse 0.8 }
  }
  #ifdef (ShadowAt)
    #for (K, 0, NClouds-1)
      texture {
        pigment {
          spherical
          color_map { [0.0 rgbt <0, 0, 0, 1>] [0.3 rgbt <0, 0, 0, 0.35>] [1.0 rgbt <0, 0, 0, 0.35>] }
          warp { turbulence 0.3 }
          scale <ShadowR[K], 1e6, ShadowR[K]>
          translate ShadowAt[K]
        }
        finish { diffuse 0.8 }
      }
    #end
  #end
}

#if (Preview)
  plane { y, -600 pigment { rgb <0.7, 0.72, 0.75> } finish { emission 1 diffuse 0 } }
#end
