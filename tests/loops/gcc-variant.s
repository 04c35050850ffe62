    4010:	push   %r15
    4012:	pxor   %xmm0,%xmm0
    4016:	mov    $0x1,%edx
    401b:	mov    $0x2,%r8d
    4021:	push   %r14
    4023:	mov    $0xc8,%r9d
    4029:	push   %r13
    402b:	mov    %rsi,%r13
    402e:	push   %r12
    4030:	push   %rbp
    4031:	push   %rbx
    4032:	sub    $0xb8,%rsp
    4039:	mov    0x12d0(%rip),%rax        # 5310 <std::__detail::__to_chars_10_impl<unsigned int>(char*, unsigned int, unsigned int)::__digits+0xd0>
    4040:	lea    0x50(%rsp),%rcx
    4045:	mov    %rdi,0x10(%rsp)
    404a:	lea    0x20(%rsp),%rdi
    404f:	movaps %xmm0,0x20(%rsp)
    4054:	mov    %rcx,%rsi
    4057:	movaps %xmm0,0x30(%rsp)
    405c:	movaps %xmm0,0x40(%rsp)
    4061:	pxor   %xmm0,%xmm0
    4065:	mov    %rcx,0x8(%rsp)
    406a:	mov    $0x1,%ecx
    406f:	mov    %rdi,(%rsp)
    4073:	movaps %xmm0,0x50(%rsp)
    4078:	movaps %xmm0,0x60(%rsp)
    407d:	movaps %xmm0,0x70(%rsp)
    4082:	movaps %xmm0,0x80(%rsp)
    408a:	push   %rdx
    408b:	mov    $0x2,%edx
    4090:	push   %rax
    4091:	call   4360 <VariantLoopStart(Variant&, VariantLoopState&, Variant, Variant, Variant)>
    4096:	pop    %rsi
    4097:	pop    %rdi
    4098:	lea    0x40(%rsp),%rbx
    409d:	lea    0x70(%rsp),%rbp
    40a2:	lea    0x30(%rsp),%r12
    40a7:	test   %eax,%eax
    40a9:	je     41f8 <RunVariantWorkload+0x1e8>
    40af:	lea    0x90(%rsp),%rax
    40b7:	mov    %rax,0x18(%rsp)
    40bc:	jmp    40d6 <RunVariantWorkload+0xc6>
    40be:	xchg   %ax,%ax
    40c0:	mov    0x8(%rsp),%rsi
    40c5:	mov    (%rsp),%rdi
    40c9:	call   4400 <VariantLoopNext(Variant&, VariantLoopState const&)>
    40ce:	test   %eax,%eax
    40d0:	je     41f8 <RunVariantWorkload+0x1e8>
    40d6:	xor    %edx,%edx
    40d8:	mov    $0x2,%esi
    40dd:	mov    %rbx,%rdi
    40e0:	call   4280 <VariantMove(Variant&, Variant)>
    40e5:	cmpq   $0x0,0x10(%r13)
    40ea:	je     424c <RunVariantWorkload+0x23c>
    40f0:	mov    %r13,%rdi
    40f3:	call   *0x18(%r13)
    40f7:	mov    (%rsp),%rbp
    40fb:	mov    $0x2,%esi
    4100:	mov    $0xa,%edx
    4105:	mov    %rbp,%rdi
    4108:	call   42d0 <VariantRemainder(Variant const&, Variant)>
    410d:	xor    %esi,%esi
    410f:	mov    $0x2,%edi
    4114:	mov    %rdx,%rcx
    4117:	mov    %rax,%rdx
    411a:	call   4320 <VariantEqual(Variant, Variant)>
    411f:	test   %ax,%ax
    4122:	je     4172 <RunVariantWorkload+0x162>
    4124:	mov    0x18(%rsp),%rdi
    4129:	mov    %rbp,%rsi
    412c:	call   4440 <VariantToText[abi:cxx11](Variant const&)>
    4131:	mov    0x10(%rsp),%rax
    4136:	cmpq   $0x0,0x10(%rax)
    413b:	je     4251 <RunVariantWorkload+0x241>
    4141:	mov    0x18(%rsp),%rsi
    4146:	mov    %rax,%rdi
    4149:	call   *0x18(%rax)
    414c:	mov    0x90(%rsp),%rdi
    4154:	lea    0xa0(%rsp),%rax
    415c:	cmp    %rax,%rdi
    415f:	je     4172 <RunVariantWorkload+0x162>
    4161:	mov    0xa0(%rsp),%rax
    4169:	lea    0x1(%rax),%rsi
    416d:	call   2170 <operator delete(void*, unsigned long)@plt>
    4172:	mov    $0x1,%r15d
    4178:	lea    0x70(%rsp),%rbp
    417d:	lea    0x30(%rsp),%r12
    4182:	mov    0x1187(%rip),%r14        # 5310 <std::__detail::__to_chars_10_impl<unsigned int>(char*, unsigned int, unsigned int)::__digits+0xd0>
    4189:	push   %r15
    418b:	mov    $0x2,%edx
    4190:	mov    $0x1,%ecx
    4195:	mov    %rbp,%rsi
    4198:	push   %r14
    419a:	mov    $0x2,%r8d
    41a0:	mov    $0x7d00,%r9d
    41a6:	mov    %r12,%rdi
    41a9:	call   4360 <VariantLoopStart(Variant&, VariantLoopState&, Variant, Variant, Variant)>
    41ae:	pop    %rdx
    41af:	pop    %rcx
    41b0:	test   %eax,%eax
    41b2:	je     40c0 <RunVariantWorkload+0xb0>
    41b8:	nopl   0x0(%rax,%rax,1)
    41c0:	mov    $0x2,%esi
    41c5:	mov    %rbx,%rdi
    41c8:	mov    $0x1,%edx
    41cd:	call   42a0 <VariantAdd(Variant const&, Variant)>
    41d2:	mov    %rbx,%rdi
    41d5:	mov    %rax,%rsi
    41d8:	call   4280 <VariantMove(Variant&, Variant)>
    41dd:	mov    %rbp,%rsi
    41e0:	mov    %r12,%rdi
    41e3:	call   4400 <VariantLoopNext(Variant&, VariantLoopState const&)>
    41e8:	test   %eax,%eax
    41ea:	jne    41c0 <RunVariantWorkload+0x1b0>
    41ec:	jmp    40c0 <RunVariantWorkload+0xb0>
    41f1:	nopl   0x0(%rax)
    41f8:	mov    %rbx,%rdi
    41fb:	call   4260 <VariantRelease(Variant&)>
    4200:	mov    %r12,%rdi
    4203:	call   4260 <VariantRelease(Variant&)>
    4208:	mov    (%rsp),%rdi
    420c:	call   4260 <VariantRelease(Variant&)>
    4211:	mov    %rbp,%rdi
    4214:	call   4260 <VariantRelease(Variant&)>
    4219:	lea    0x80(%rsp),%rdi
    4221:	call   4260 <VariantRelease(Variant&)>
    4226:	mov    0x8(%rsp),%rdi
    422b:	call   4260 <VariantRelease(Variant&)>
    4230:	lea    0x60(%rsp),%rdi
    4235:	call   4260 <VariantRelease(Variant&)>
    423a:	add    $0xb8,%rsp
    4241:	pop    %rbx
    4242:	pop    %rbp
    4243:	pop    %r12
    4245:	pop    %r13
    4247:	pop    %r14
    4249:	pop    %r15
    424b:	ret
    424c:	call   2070 <std::__throw_bad_function_call()@plt>
    4251:	call   2070 <std::__throw_bad_function_call()@plt>
    4256:	mov    %rax,%rbx
    4259:	jmp    236a <RunVariantWorkload [clone .cold]>
    425e:	xchg   %ax,%ax
